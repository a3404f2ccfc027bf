// Reads the program's window as a screen reader does on Windows: a UI Automation client in a
// process of its own starts sifrovanie.exe and asks its window for a UI Automation provider
// (WM_GETOBJECT with UiaRootObjectId; Qt's windows platform plugin answers it through its UI
// Automation bridge), then reads the window's element with the UIA C API (UiaNodeFromHandle):
// its name must be the window's title, and its framework Qt's, which tells the element from
// the one Wine makes of any window.
// Only the window's own element: under Wine 8 a client that walks into the controls deadlocks
// the program. Every UIA call runs in a thread of its own with a time limit, so that a blocked
// call fails the check instead of hanging it.
// Usage: uia_window_check PROGRAM.exe
// Exit status 0 when everything answered as expected, else 1 with the reasons on the output.

#include <windows.h>

#include <ole2.h>
#include <uiautomationclient.h>

#include <cstdio>
#include <string>

namespace {
const wchar_t* const expectedTitle =
    L"Šifrovanie Vigenerovou tabuľkou + vyhľadanie rovnakých znakov";
constexpr DWORD callLimitMs = 20000;

// The UIA C API as UIAutomationCore.dll exports it. Debian's MinGW-w64 headers have the property
// identifiers but not these functions, their header of the C API does not compile as C++, and
// there is no import library: the functions are looked up at run time.
using UiaNode = struct UiaNodeHandle*;
constexpr LPARAM uiaRootObjectId = -25;
using NodeFromHandle = HRESULT(WINAPI*)(HWND, UiaNode*);
using GetPropertyValue = HRESULT(WINAPI*)(UiaNode, PROPERTYID, VARIANT*);
using NodeRelease = BOOL(WINAPI*)(UiaNode);

template <typename Function> Function lookUp(HMODULE module, const char* name) {
    // Through a function type without parameters, which GCC lets any function pointer become.
    using Plain = void (*)();
    return reinterpret_cast<Function>(reinterpret_cast<Plain>(GetProcAddress(module, name)));
}

std::string utf8(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) {
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    }
    return result;
}

struct Search {
    DWORD processId;
    HWND window;
};

// The program's window: its visible top-level window with a title.
HWND findWindow(DWORD processId) {
    Search search{processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* search = reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == search->processId && IsWindowVisible(window) &&
                GetWindowTextLengthW(window) > 0) {
                search->window = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.window;
}

struct Element {
    HWND window = nullptr;
    HRESULT result = E_FAIL;
    std::wstring name;
    std::wstring frameworkId;
};

std::wstring stringProperty(GetPropertyValue getProperty, UiaNode node, PROPERTYID id) {
    VARIANT value;
    VariantInit(&value);
    std::wstring text;
    if (SUCCEEDED(getProperty(node, id, &value)) && value.vt == VT_BSTR && value.bstrVal) {
        text = value.bstrVal;
    }
    VariantClear(&value);
    return text;
}

DWORD WINAPI readElement(void* parameter) {
    auto* element = static_cast<Element*>(parameter);
    HMODULE core = LoadLibraryW(L"UIAutomationCore.dll");
    if (!core) {
        return 1;
    }
    const auto nodeFromHandle = lookUp<NodeFromHandle>(core, "UiaNodeFromHandle");
    const auto getProperty = lookUp<GetPropertyValue>(core, "UiaGetPropertyValue");
    const auto release = lookUp<NodeRelease>(core, "UiaNodeRelease");
    if (!nodeFromHandle || !getProperty || !release) {
        return 1;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    UiaNode node = nullptr;
    element->result = nodeFromHandle(element->window, &node);
    if (SUCCEEDED(element->result) && node) {
        element->name = stringProperty(getProperty, node, UIA_NamePropertyId);
        element->frameworkId = stringProperty(getProperty, node, UIA_FrameworkIdPropertyId);
        release(node);
    }
    return 0;
}
} // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count != 2) {
        std::fprintf(stderr, "usage: uia_window_check PROGRAM.exe\n");
        return 2;
    }
    std::wstring commandLine = L"\"" + std::wstring(arguments[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(arguments[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        std::printf("uia_window_check: cannot start %s (error %lu)\n", utf8(arguments[1]).c_str(),
                    GetLastError());
        return 1;
    }
    bool ok = true;
    auto fail = [&ok](const std::string& what) {
        std::printf("uia_window_check: %s\n", what.c_str());
        ok = false;
    };

    HWND window = nullptr;
    for (int i = 0; i < 600 && !window; ++i) {
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) {
            fail("the program ended without showing a window");
            return 1;
        }
        window = findWindow(process.dwProcessId);
    }
    if (!window) {
        fail("no window within 60 s");
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    Sleep(1000); // the window's first paint and moves, as a screen reader meets it

    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(window, WM_GETOBJECT, 0, uiaRootObjectId,
                                             SMTO_ABORTIFHUNG, callLimitMs, &answer);
    if (!sent) {
        fail("WM_GETOBJECT got no answer within the time limit");
    } else if (!answer) {
        fail("WM_GETOBJECT(UiaRootObjectId): no UI Automation provider answered");
    } else {
        std::printf("uia_window_check: WM_GETOBJECT(UiaRootObjectId): a provider answered\n");
    }

    Element element;
    element.window = window;
    HANDLE reader = CreateThread(nullptr, 0, readElement, &element, 0, nullptr);
    if (WaitForSingleObject(reader, callLimitMs) == WAIT_TIMEOUT) {
        fail("UiaNodeFromHandle or a property of the window's element is blocked");
        TerminateProcess(process.hProcess, 1);
        std::fflush(stdout);
        ExitProcess(1); // the blocked thread would keep the process alive
    }
    CloseHandle(reader);
    if (FAILED(element.result)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(element.result));
        fail(std::string("UiaNodeFromHandle failed: ") + code);
    } else {
        std::printf("uia_window_check: window element: name \"%s\", framework \"%s\"\n",
                    utf8(element.name).c_str(), utf8(element.frameworkId).c_str());
        if (element.name != expectedTitle) {
            fail("the name is not the window's title \"" + utf8(expectedTitle) + "\"");
        }
        if (element.frameworkId != L"Qt") {
            fail("the element does not come from Qt's UI Automation bridge");
        }
    }

    // Closed as the title bar's close box does; the program must end by itself and with 0.
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 30000) == WAIT_TIMEOUT) {
        fail("the program did not end within 30 s of WM_CLOSE");
        TerminateProcess(process.hProcess, 1);
    } else {
        DWORD status = 1;
        GetExitCodeProcess(process.hProcess, &status);
        if (status != 0) {
            fail("the program ended with status " + std::to_string(status));
        }
    }
    std::printf("uia_window_check: %s\n",
                ok ? "the window answers a UI Automation client" : "FAILED");
    std::fflush(stdout);
    return ok ? 0 : 1;
}
