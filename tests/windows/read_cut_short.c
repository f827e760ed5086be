// Loaded by the screen tests into a korvane2.exe that waits at its prompt (a remote thread's LoadLibraryA): makes
// the program's next ReadFile return as a Windows console returns a read that Ctrl-C or Ctrl-Break cuts short:
// no bytes and ERROR_OPERATION_ABORTED, with success as current consoles give it, or as a failure where the test
// made the event "korvane2-read-fails-PID" too. Wine's console never cuts a read short: it keeps it waiting while
// the control handler runs. Every later ReadFile is the real one, and the first of them sets the event
// "korvane2-read-again-PID", which the test made before loading this.
#include <stdio.h>
#include <windows.h>

typedef BOOL(WINAPI* ReadFileFunction)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);

static ReadFileFunction real_read_file;
static LONG calls;
static HANDLE read_again;
static BOOL read_fails;

static BOOL WINAPI read_file(HANDLE file, LPVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped) {
    if (InterlockedIncrement(&calls) == 1) {
        *done = 0;
        SetLastError(ERROR_OPERATION_ABORTED);
        return !read_fails;
    }
    SetEvent(read_again);
    return real_read_file(file, buffer, size, done, overlapped);
}

// Points the program's import of KERNEL32's ReadFile at read_file; false when it imports none.
static BOOL take_over_read_file(void) {
    BYTE* base = (BYTE*)GetModuleHandleA(NULL);
    const IMAGE_NT_HEADERS* headers = (const IMAGE_NT_HEADERS*)(base + ((const IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (const IMAGE_IMPORT_DESCRIPTOR* dll = (const IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress);
         dll->Name != 0; ++dll) {
        if (lstrcmpiA((const char*)(base + dll->Name), "KERNEL32.dll") != 0) continue;
        const IMAGE_THUNK_DATA* name = (const IMAGE_THUNK_DATA*)(base + dll->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slot = (IMAGE_THUNK_DATA*)(base + dll->FirstThunk);
        for (; name->u1.AddressOfData != 0; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const IMAGE_IMPORT_BY_NAME* import = (const IMAGE_IMPORT_BY_NAME*)(base + name->u1.AddressOfData);
            if (lstrcmpA((const char*)import->Name, "ReadFile") != 0) continue;
            DWORD protection;
            if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection)) {
                return FALSE;
            }
            real_read_file = (ReadFileFunction)slot->u1.Function;
            slot->u1.Function = (ULONG_PTR)read_file;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)self;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char name[64];
    snprintf(name, sizeof name, "korvane2-read-again-%lu", (unsigned long)GetCurrentProcessId());
    read_again = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    snprintf(name, sizeof name, "korvane2-read-fails-%lu", (unsigned long)GetCurrentProcessId());
    const HANDLE fails = OpenEventA(SYNCHRONIZE, FALSE, name);
    read_fails = fails != NULL;
    if (fails != NULL) CloseHandle(fails);
    return read_again != NULL && take_over_read_file();  // or the load fails, and the test with it
}
