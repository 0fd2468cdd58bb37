/*
 * Keeps one autostart entry file that has the desktop start a program at log-in. Adding first asks
 * FindLoginItem, which reads the entry back and decodes its Exec value, and writes only when the
 * entry does not already start that program. DesktopExecValue and ProgramOfDesktopExecValue undo
 * each other over two layers of escaping, so a change to one needs the matching change in the
 * other. No state is held in memory; the file is the only record.
 */
#include "LoginItems.h"

#include "FileSystem.h"
#include "Folders.h"
#include "KeyFile.h"
#include "TextEncoding.h"

#include <cerrno>
#include <vector>

#include <unistd.h>

std::string GetApplicationPathAndRef(FSRef& outRef)
{
    std::vector<char> buffer(kMaxPathBytes + 1);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink neither ends the text with a zero nor reports a cut, so a result that fills the
    // whole buffer may be truncated and counts as a failure.
    if (length <= 0 || std::size_t(length) >= buffer.size())
        return {};
    std::string path(buffer.data(), std::size_t(length));
    outRef = FSRef{path};
    return path;
}

std::string LoginItemPath()
{
    // The preferences folder is $XDG_CONFIG_HOME/Quillfin: its parent is the base.
    return JoinPath(JoinPath(ParentPath(FolderPath(kPreferencesFolderType)), "autostart"),
                    kLoginItemFileName);
}

std::optional<std::string> DesktopExecValue(std::string_view inProgram)
{
    if (inProgram.empty() || !IsValidUTF8(inProgram))
        return std::nullopt;
    std::string value = "\"";
    for (const char c : inProgram)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            value.push_back('\\');
        if (c == '%')
            value.push_back('%'); // "%%" is a literal "%", not a field code
        value.push_back(c);
    }
    value.push_back('"');
    // The string escape of the value comes on top of the quoting: each "\" doubles.
    std::string escaped;
    // For the program /a$b the value is "/a\$b" after quoting and "/a\\$b" after this loop; a
    // single backslash in the path ends up as four.
    for (const char c : value)
    {
        if (c == '\\')
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

std::optional<std::string> ProgramOfDesktopExecValue(std::string_view inValue)
{
    // The string escapes come off first, the reverse of the writing order: "/a\\$b" turns into
    // "/a\$b" here, and removing the quoting below leaves /a$b.
    std::string value;
    for (std::size_t i = 0; i < inValue.size(); ++i)
    {
        // A backslash that ends the value has nothing to escape and is kept as it stands.
        if (inValue[i] != '\\' || i + 1 == inValue.size())
        {
            value.push_back(inValue[i]);
            continue;
        }
        const char next = inValue[++i];
        value.push_back(next == 's'   ? ' '
                        : next == 'n' ? '\n'
                        : next == 't' ? '\t'
                        : next == 'r' ? '\r'
                                      : next);
    }
    std::string program;
    std::size_t i = 0;
    if (!value.empty() && value[0] == '"')
    {
        bool closed = false;
        for (i = 1; i < value.size(); ++i)
        {
            if (value[i] == '\\' && i + 1 < value.size())
                program.push_back(value[++i]);
            else if (value[i] == '"')
            {
                closed = true;
                break;
            }
            else
                program.push_back(value[i]);
        }
        if (!closed)
            return std::nullopt;
    }
    else
        program = value.substr(0, value.find(' '));
    // A doubled percent sign becomes one, so 100%% gives 100%, while a single one stays. Later
    // arguments, such as the %u in the unquoted value /a %u, have been dropped by now.
    std::string literal;
    for (std::size_t j = 0; j < program.size(); ++j)
    {
        literal.push_back(program[j]);
        if (program[j] == '%' && j + 1 < program.size() && program[j + 1] == '%')
            ++j;
    }
    if (literal.empty())
        return std::nullopt;
    return literal;
}

bool FindLoginItem(std::string_view inProgram)
{
    const std::optional<KeyFileGroup> entry = ReadKeyFileGroup(LoginItemPath(), "Desktop Entry");
    if (!entry)
        return false;
    // A hidden entry counts as deleted, as the autostart rules say.
    if (const auto hidden = entry->find("Hidden"); hidden != entry->end() && hidden->second == "true")
        return false;
    const auto exec = entry->find("Exec");
    // A missing Exec line is decoded as an empty value, which gives no program and so no match.
    const std::optional<std::string> program =
        ProgramOfDesktopExecValue(exec == entry->end() ? std::string_view() : std::string_view(exec->second));
    return program && *program == inProgram;
}

bool AddToLoginItems(std::string_view inProgram)
{
    if (FindLoginItem(inProgram))
        return false;
    const std::optional<std::string> exec = DesktopExecValue(inProgram);
    if (!exec)
        return false;
    const std::string path = LoginItemPath();
    if (CreateFolderPath(ParentPath(path)) != noErr)
        return false;
    const std::string text = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Quillfin\n"
                             "Exec=" +
                             *exec +
                             "\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n";
    return WriteFileAtomically(path, text.data(), text.size()) == noErr;
}

bool AddToLoginItems()
{
    FSRef application;
    const std::string program = GetApplicationPathAndRef(application);
    return !program.empty() && AddToLoginItems(program);
}

bool RemoveFromLoginItems()
{
    // The entry goes whichever program it starts; its Exec line is not looked at.
    return ::unlink(LoginItemPath().c_str()) == 0;
}
