/* Included first in every C++ file of the musl build (cmake/linux-x86_64-musl.cmake). libstdc++'s configuration
   header, made for glibc, asks glibc's version with __GLIBC_PREREQ, which musl does not define: no glibc here. */
#ifndef __GLIBC_PREREQ
#define __GLIBC_PREREQ(major, minor) 0
#endif
