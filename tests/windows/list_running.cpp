// Lists what runs in a Wine prefix as Windows itself sees it, which the X side cannot: every
// process by the name of its program, every visible top-level window with its class and title,
// and below each window the text of its child windows (a message box's text and buttons among
// them). UTF-8, one process, window or child a line:
//   process<TAB>PROGRAM.exe
//   window<TAB>CLASS<TAB>TITLE
//   child<TAB>CLASS<TAB>TEXT
// Usage: list_running

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <string>

namespace {
std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    }
    // One line each, whatever the text holds.
    for (char& c : result) {
        if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    return result;
}

void printWindow(const char* kind, HWND window) {
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
    GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    std::printf("%s\t%s\t%s\n", kind, utf8(className).c_str(), utf8(text.c_str()).c_str());
}

void printProcesses() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        std::printf("process\t%s\n", utf8(entry.szExeFile).c_str());
    }
    CloseHandle(snapshot);
}
} // namespace

int main() {
    printProcesses();
    EnumWindows(
        [](HWND window, LPARAM) -> BOOL {
            if (IsWindowVisible(window)) {
                printWindow("window", window);
                EnumChildWindows(
                    window,
                    [](HWND child, LPARAM) -> BOOL {
                        printWindow("child", child);
                        return TRUE;
                    },
                    0);
            }
            return TRUE;
        },
        0);
    std::fflush(stdout);
    return 0;
}
