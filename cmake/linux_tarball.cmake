# Makes korvane2-VERSION-linux-ARCH.tar.gz, the download for Linux on one CPU: the static program, stripped, its
# manual page, the user's text for Linux as README.txt and the licence, in one folder of the same name. Every
# time and owner in it is fixed, so that the same build gives the same bytes.
#
# cmake -DPROGRAM=... -DSTRIP=... -DMANUAL=... -DREADME=... -DLICENSE=... -DTOP=NAME -DEPOCH=SECONDS -DOUT=FOLDER
#       -P linux_tarball.cmake
set(folder ${OUT}/${TOP})
file(REMOVE_RECURSE ${folder})
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${STRIP} -o ${folder}/korvane2 ${PROGRAM} COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE ${MANUAL} ${folder}/korvane2.1)
file(COPY_FILE ${README} ${folder}/README.txt)
file(COPY_FILE ${LICENSE} ${folder}/LICENSE)
execute_process(COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner --mode=u+w,go-w,a+rX --mtime=@${EPOCH}
                        -cf - ${TOP}
                COMMAND gzip -9n
                WORKING_DIRECTORY ${OUT} OUTPUT_FILE ${OUT}/${TOP}.tar.gz COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${folder})
