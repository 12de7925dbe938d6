/*
 * Builds the paths of the Startup shortcut and of a program copy, and writes the shortcut through
 * the shell's COM objects. The path functions only join strings and never look at the disk.
 * CreateShellLink needs COM initialised on the calling thread.
 */
#include "options/StartupShortcut.h"

#include <objidl.h>
#include <shlobj.h>

#include <cstring>

namespace
{

// The folder with the one backslash between it and a name.
std::string InFolder(const char* folder, const std::string& name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path + name;
}

std::string FileName(const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    return slash != nullptr ? slash + 1 : path;
}

// The releases of the shell's objects, whatever the path out.
template <typename Interface> class CComPointer
{
  public:
    CComPointer() = default;
    // A copy would hold the same object without a reference of its own and release it twice.
    CComPointer(const CComPointer&) = delete;
    CComPointer& operator=(const CComPointer&) = delete;
    ~CComPointer()
    {
        if (object != nullptr)
            object->Release();
    }
    Interface** Out() { return &object; }
    Interface* operator->() const { return object; }

  private:
    Interface* object = nullptr;
};

} // namespace

void GetStartupFolder(char* folder)
{
    folder[0] = '\0';
    // FALSE asks the shell not to create a missing folder.
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_STARTUP, FALSE))
        folder[0] = '\0';
}

HRESULT CreateShellLink(const char* target, const char* linkPath, const char* description,
                        const char* arguments)
{
    CComPointer<IShellLinkA> link;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void**>(link.Out()));
    if (FAILED(result))
        return result;
    link->SetPath(target);
    if (arguments != nullptr)
        link->SetArguments(arguments);
    link->SetDescription(description);
    CComPointer<IPersistFile> file;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out()));
    if (FAILED(result))
        return result;
    // IPersistFile takes wide paths only; one that does not fit MAX_PATH with its terminator fails
    // the conversion and nothing is saved.
    WCHAR widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, MAX_PATH) == 0)
        return E_INVALIDARG;
    return file->Save(widePath, TRUE);
}

std::string StartupShortcutPath(const char* folder, const char* programPath, const char* mailboxLabel)
{
    std::string name = FileName(programPath);
    // Only the last extension goes: Quorbinet.exe with label Work becomes Quorbinet-Work.lnk.
    const std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    if (mailboxLabel[0] != '\0')
        name = name + "-" + mailboxLabel;
    return InFolder(folder, name + ".lnk");
}

std::string StartupCopyPath(const char* folder, const char* programPath)
{
    return InFolder(folder, FileName(programPath));
}
