/*
 * Reads a resource header, resource scripts and code as plain text and reports where their ids,
 * names and access keys disagree. A script is first joined into statements, which CScriptReader
 * walks once with a single shared position, adding what it finds to the caller's CResourceScript.
 * LintResources then lets CLint check the dialogs and menus one by one, and compares whole sets of
 * names afterwards. The header has to be parsed before the lint runs, because symbolic ids are
 * turned into numbers through its map. Findings are plain sentences appended to one list, in the
 * order in which the checks run.
 */
#include "tests/core/ResourceLint.h"

#include <cctype>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace
{

// Also strips "\r", so a script with Windows line ends gives the same statements as one without.
std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    // Blank text must return here, since substr throws when its start lies past the end.
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool StartsWith(const std::string& text, const std::string& start)
{
    // A text shorter than the start compares unequal, so no length check is needed.
    return text.compare(0, start.size(), start) == 0;
}

// The script's statements, one a line: a line that ends with "," or "|" goes
// on in the next.
std::vector<std::string> Statements(const std::string& text)
{
    std::vector<std::string> statements;
    std::istringstream lines(text);
    std::string line;
    std::string pending;
    while (std::getline(lines, line))
    {
        // A blank line with nothing pending becomes an empty statement. CScriptReader::Read relies
        // on that: it parts a comment from a template that does not follow directly.
        pending += Trim(line);
        // A comment line ends its statement even when its last character is a comma; otherwise it
        // would swallow the template below it.
        if (!pending.empty() && !StartsWith(pending, "//") &&
            (pending.back() == ',' || pending.back() == '|'))
        {
            // Keeps the joined parts apart: "7, 30," and "40, 14" become "7, 30, 40, 14".
            pending += ' ';
            continue;
        }
        statements.push_back(pending);
        pending.clear();
    }
    // Keeps a last statement whose line ended in "," or "|" with nothing after it.
    if (!pending.empty())
        statements.push_back(pending);
    return statements;
}

// Splits at the separator outside quoted texts; pieces are trimmed.
std::vector<std::string> Split(const std::string& text, char separator)
{
    // The separator ' ' stands for any white space and runs of it give no empty pieces. Another
    // separator keeps empty pieces in the middle, so positions still count: "a,,b" gives "a", ""
    // and "b". An empty piece at the very end is dropped in both modes.
    std::vector<std::string> pieces;
    std::string piece;
    bool quoted = false;
    for (char c : text)
    {
        // A doubled quote inside a text flips the flag twice, so the text stays quoted after it.
        // The quotes stay in the piece, where IsQuoted looks for them.
        if (c == '"')
            quoted = !quoted;
        const bool splits =
            !quoted && (separator == ' ' ? std::isspace(static_cast<unsigned char>(c)) != 0 : c == separator);
        if (!splits)
            piece += c;
        else if (!Trim(piece).empty() || separator != ' ')
        {
            pieces.push_back(Trim(piece));
            piece.clear();
        }
    }
    if (!Trim(piece).empty())
        pieces.push_back(Trim(piece));
    return pieces;
}

bool IsQuoted(const std::string& text)
{
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    return text.size() >= 2 && text.front() == '"' && text.back() == '"';
}

// A resource text without its quotes, a doubled quote made one.
std::string Unquoted(const std::string& text)
{
    std::string plain;
    // Drops the first and last character whatever they are. Writing i + 1 < size() avoids the
    // wrap-around that size() - 1 would have on an empty text.
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
    {
        // For "say ""hi""" in its outer quotes, the first quote of each pair is copied and the
        // second skipped, which gives say "hi".
        plain += text[i];
        if (text[i] == '"')
            ++i;
    }
    return plain;
}

// The rest of the statement after its first word.
std::string Arguments(const std::string& statement)
{
    const auto space = statement.find_first_of(" \t");
    return space == std::string::npos ? "" : Trim(statement.substr(space));
}

// Reads one script in a single forward pass. Each reading method starts at the statement after the
// one that chose it and leaves the position behind the block it read, so the next resource starts
// at the right place.
class CScriptReader
{
  public:
    explicit CScriptReader(const std::string& text) : statements(Statements(text)) {}

    void Read(CResourceScript& script)
    {
        // Holds only the latest comment line. Any other statement, a blank one included, clears
        // it, so a dialog gets just the comment directly above it.
        std::string comment;
        while (at < statements.size())
        {
            // The position moves on before the resource is read, so the readers below begin at the
            // statement after the heading.
            const std::string statement = statements[at++];
            if (StartsWith(statement, "//"))
            {
                comment = statement;
                continue;
            }
            const std::vector<std::string> words = Split(statement, ' ');
            // Splitting at ' ' gives no empty words, so words[0] has a first character. Lines with
            // '#' are preprocessor directives and name no resource.
            if (!words.empty() && words[0][0] != '#')
                ReadResource(words, comment, script);
            comment.clear();
        }
    }

  private:
    void ReadResource(const std::vector<std::string>& words, const std::string& comment,
                      CResourceScript& script)
    {
        // In a heading such as "IDD_FIXTURE DIALOGEX 0, 0, 100, 50" the name comes first and the
        // type second. STRINGTABLE has no name and is itself the first word, so it is tested
        // before the last branch, which would store it as a name.
        const std::string type = words.size() > 1 ? words[1] : "";
        if (type == "DIALOG" || type == "DIALOGEX")
            script.dialogs.push_back(ReadDialog(words[0], comment));
        else if (type == "MENU" || type == "MENUEX")
        {
            // The empty title marks the top level; LevelKeys tells it from a popup by that.
            SkipToBegin();
            script.menus.push_back(CResourceMenu{words[0], ReadMenuLevel("")});
        }
        else if (words[0] == "STRINGTABLE")
            ReadStrings(script);
        else if (type == "VERSIONINFO")
        {
            script.otherNames.insert(words[0]);
            SkipBlock();
        }
        else if (words.size() > 1)
            script.otherNames.insert(words[0]);
    }

    // Leaves the reader after the BEGIN that opens the resource's body.
    void SkipToBegin()
    {
        // Passes over what stands between heading and body, such as STYLE and CAPTION.
        while (at < statements.size() && statements[at] != "BEGIN")
            ++at;
        // With no BEGIN left this moves the position to size() + 1. The loops therefore test at <
        // statements.size() and must not test for equality.
        ++at;
    }

    void SkipBlock()
    {
        SkipToBegin();
        // Depth starts at 1 because SkipToBegin has already consumed the outer BEGIN. The position
        // is advanced before depth is tested again, so it ends up past the matching END and inner
        // blocks are not taken for resources.
        for (int depth = 1; at < statements.size() && depth > 0; ++at)
        {
            if (statements[at] == "BEGIN")
                ++depth;
            else if (statements[at] == "END")
                --depth;
        }
    }

    CResourceDialog ReadDialog(const std::string& name, const std::string& comment)
    {
        CResourceDialog dialog{name, comment, {}};
        SkipToBegin();
        // Controls do not nest, so the first END closes the template.
        for (; at < statements.size() && statements[at] != "END"; ++at)
        {
            // A blank statement has no first word, so it has to be skipped before [0] is taken
            // below.
            if (statements[at].empty() || StartsWith(statements[at], "//"))
                continue;
            const std::string keyword = Split(statements[at], ' ')[0];
            dialog.controls.push_back(ReadControl(keyword, Split(Arguments(statements[at]), ',')));
        }
        ++at;
        return dialog;
    }

    // "LTEXT "text", id, ...", "EDITTEXT id, ..." and "ICON icon, id, ...".
    static CResourceControl ReadControl(const std::string& keyword, const std::vector<std::string>& arguments)
    {
        // A leading text pushes the id to second place: LTEXT "&Name:", IDC_STATIC, 7, ... gives
        // the text "&Name:" and the id IDC_STATIC. A missing id becomes "", which CLint::Value
        // reports as not defined.
        if (!arguments.empty() && IsQuoted(arguments[0]))
            return CResourceControl{Unquoted(arguments[0]), arguments.size() > 1 ? arguments[1] : ""};
        // The icon's own name comes first and may be unquoted, so without this case it would be
        // taken for the control's id.
        if (keyword == "ICON")
            return CResourceControl{"", arguments.size() > 1 ? arguments[1] : ""};
        // Such controls, for example EDITTEXT, show no text, so they bring no access key.
        return CResourceControl{"", arguments.empty() ? "" : arguments[0]};
    }

    // Reads up to and past the END of the level whose BEGIN was just read.
    CMenuLevel ReadMenuLevel(const std::string& title)
    {
        // Calls itself for each popup. The position is shared, so when an inner call returns, it
        // stands after that popup's END and the outer loop goes on with the next entry.
        CMenuLevel level{title, {}, {}};
        while (at < statements.size())
        {
            const std::string statement = statements[at++];
            if (statement == "END")
                break;
            const std::string keyword = Split(statement, ' ').empty() ? "" : Split(statement, ' ')[0];
            // "MENUITEM SEPARATOR" yields one unquoted argument and so adds no item; flags after
            // an item's id are ignored.
            const std::vector<std::string> arguments = Split(Arguments(statement), ',');
            if (keyword == "POPUP" && !arguments.empty())
            {
                // The popup's BEGIN must be consumed here, since ReadMenuLevel expects to start
                // inside the body.
                SkipToBegin();
                level.popups.push_back(ReadMenuLevel(Unquoted(arguments[0])));
            }
            else if (keyword == "MENUITEM" && arguments.size() > 1 && IsQuoted(arguments[0]))
                level.items.push_back(CResourceControl{Unquoted(arguments[0]), arguments[1]});
        }
        return level;
    }

    void ReadStrings(CResourceScript& script)
    {
        SkipToBegin();
        for (; at < statements.size() && statements[at] != "END"; ++at)
        {
            // The first word of a string's line is its id; the text itself is not kept.
            const std::vector<std::string> words = Split(statements[at], ' ');
            if (!words.empty())
                script.otherNames.insert(words[0]);
        }
        ++at;
    }

    std::vector<std::string> statements;
    // Index of the next unread statement; it only moves forward.
    std::size_t at = 0;
};

// The items of the level and of all its popups.
void CollectItems(const CMenuLevel& level, std::vector<CResourceControl>& items)
{
    // Popup titles are left out because they carry no id.
    items.insert(items.end(), level.items.begin(), level.items.end());
    for (const CMenuLevel& popup : level.popups)
        CollectItems(popup, items);
}

// Ids the resource compiler takes from the system's headers.
const std::map<std::string, long> kSystemIds = {{"IDOK", 1}, {"IDCANCEL", 2}};

// Checks single dialogs and menus. It keeps references to the id map and the list of findings, so
// both must outlive it.
class CLint
{
  public:
    CLint(const std::map<std::string, long>& headerIds, std::vector<std::string>& found)
        : ids(headerIds), findings(found)
    {
    }

    void Dialog(const CResourceDialog& dialog)
    {
        const std::string where = "dialog " + dialog.name;
        UniqueIds(where, dialog.controls);
        UniqueKeys(where, dialog.controls);
        KeysCommentLists(dialog);
    }

    void Menu(const CResourceMenu& menu)
    {
        std::vector<CResourceControl> items;
        // Ids must be unique in the whole menu, so its levels are flattened; access keys compete
        // only within one level and keep the tree.
        CollectItems(menu.top, items);
        UniqueIds("menu " + menu.name, items);
        LevelKeys("menu " + menu.name, menu.top);
    }

  private:
    // The id's value; false, with a finding, when nothing defines it.
    bool Value(const std::string& where, const std::string& id, long& value)
    {
        char* end = nullptr;
        // Base 0 accepts decimal, hex and octal, so "0x10" is 16. The id counts as a number only
        // if strtol consumed all of it; the empty text would pass that test too, hence the check
        // for it.
        value = std::strtol(id.c_str(), &end, 0);
        if (!id.empty() && *end == '\0')
            return true;
        // The header's ids are searched first, so a definition there wins over the built-in one.
        for (const auto* table : {&ids, &kSystemIds})
        {
            const auto known = table->find(id);
            if (known != table->end())
            {
                value = known->second;
                return true;
            }
        }
        findings.push_back(where + ": the id " + id + " is not defined in resource.h");
        return false;
    }

    void UniqueIds(const std::string& where, const std::vector<CResourceControl>& controls)
    {
        std::map<long, std::string> seen;
        for (const CResourceControl& control : controls)
        {
            long value = 0;
            // The value -1 may repeat: it is what labels the code does not address share, as
            // IDC_STATIC does. An undefined id already has its finding and no value to compare.
            if (!Value(where, control.id, value) || value == -1)
                continue;
            // Ids are compared by value, so "1" clashes with IDOK. On a clash emplace keeps the
            // first entry; three uses thus give two findings that both name the first control.
            const auto earlier = seen.emplace(value, control.id);
            if (!earlier.second)
                findings.push_back(where + ": the id " + std::to_string(value) + " is used twice (" +
                                   earlier.first->second + " and " + control.id + ")");
        }
    }

    void UniqueKeys(const std::string& where, const std::vector<CResourceControl>& controls)
    {
        std::map<char, std::string> seen;
        for (const CResourceControl& control : controls)
        {
            // AccessKey returns upper case, so "&name" and "&Next" clash.
            const char key = AccessKey(control.text);
            if (key == 0)
                continue;
            const auto earlier = seen.emplace(key, control.text);
            if (!earlier.second)
                findings.push_back(where + ": the access key " + std::string(1, key) + " is used twice (\"" +
                                   earlier.first->second + "\" and \"" + control.text + "\")");
        }
    }

    // A level's keys are those of its items and of its popups' titles.
    void LevelKeys(const std::string& where, const CMenuLevel& level)
    {
        // Popup titles answer to keys beside the items of the same level, so they join the list;
        // their empty id does not matter, as UniqueKeys reads only the text.
        std::vector<CResourceControl> entries = level.items;
        for (const CMenuLevel& popup : level.popups)
            entries.push_back(CResourceControl{popup.title, ""});
        UniqueKeys(level.title.empty() ? where : where + ", popup " + level.title, entries);
        // Passes the menu's own name down unchanged, so a nested popup is reported by its own
        // title and not by the path to it.
        for (const CMenuLevel& popup : level.popups)
            LevelKeys(where, popup);
    }

    // "// Access keys: P password, O OK" (or "none"): the first letter of
    // each entry.
    void KeysCommentLists(const CResourceDialog& dialog)
    {
        const std::string prefix = "// Access keys:";
        if (!StartsWith(dialog.comment, prefix))
        {
            findings.push_back("dialog " + dialog.name + ": no \"" + prefix +
                               "\" comment above the template");
            return;
        }
        std::set<char> listed;
        // "N name, O OK" gives N and O. Upper case makes the letters comparable with those from
        // AccessKey.
        for (const std::string& entry : Split(dialog.comment.substr(prefix.size()), ','))
        {
            if (!entry.empty() && entry != "none")
                listed.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0]))));
        }
        // As a set, a key used twice counts once here; UniqueKeys reports the repeat.
        std::set<char> keys;
        for (const CResourceControl& control : dialog.controls)
        {
            if (AccessKey(control.text) != 0)
                keys.insert(AccessKey(control.text));
        }
        // Order in the comment does not matter, and the message shows both sets sorted: N and O in
        // the template print as "NO".
        if (listed != keys)
            findings.push_back("dialog " + dialog.name + ": the comment lists the access keys " +
                               std::string(listed.begin(), listed.end()) + ", the template has " +
                               std::string(keys.begin(), keys.end()));
    }

    const std::map<std::string, long>& ids;
    std::vector<std::string>& findings;
};

// The names of the resources themselves: dialogs, menus, icons, strings.
std::set<std::string> ResourceNames(const CResourceScript& script)
{
    std::set<std::string> names = script.otherNames;
    for (const CResourceDialog& dialog : script.dialogs)
        names.insert(dialog.name);
    for (const CResourceMenu& menu : script.menus)
        names.insert(menu.name);
    return names;
}

// Every name the resources give to a resource, a control or a command.
std::set<std::string> NamesDefinedBy(const CResourceScript& script)
{
    // Adds the control and command ids as they are written in the script, not their values.
    std::set<std::string> names = ResourceNames(script);
    std::vector<CResourceControl> controls;
    for (const CResourceDialog& dialog : script.dialogs)
        controls.insert(controls.end(), dialog.controls.begin(), dialog.controls.end());
    for (const CResourceMenu& menu : script.menus)
        CollectItems(menu.top, controls);
    for (const CResourceControl& control : controls)
        names.insert(control.id);
    return names;
}

bool IsResourceIdName(const std::string& name)
{
    // The whole name must fit, so resources named by a number or by other text are left out of the
    // header check.
    static const std::regex pattern("ID[CDIMS]_[A-Z0-9_]+");
    return std::regex_match(name, pattern);
}

} // namespace

std::map<std::string, long> ParseResourceHeader(const std::string& text, std::vector<std::string>& findings)
{
    // The whole line must fit. "#define IDC_STATIC (-1)" gives -1, while an include guard without
    // a value is passed over; the final \s* also takes a "\r".
    static const std::regex define(R"(\s*#define\s+(\w+)\s+\(?\s*(-?\w+)\s*\)?\s*)");
    std::map<std::string, long> ids;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::smatch match;
        if (!std::regex_match(line, match, define))
            continue;
        // The first definition stays in the map, and a second one is reported even when its value
        // is the same.
        if (!ids.emplace(match[1], std::strtol(match[2].str().c_str(), nullptr, 0)).second)
            findings.push_back("resource.h defines " + match[1].str() + " twice");
    }
    return ids;
}

void ParseResourceScript(const std::string& text, CResourceScript& script)
{
    CScriptReader(text).Read(script);
}

std::set<std::string> ResourceIdsNamedIn(const std::string& code)
{
    // Works on raw text, so names in comments and string literals are found too. The word
    // boundaries keep it from matching inside a longer identifier.
    static const std::regex name(R"(\bID[CDIMS]_[A-Z0-9_]+\b)");
    std::set<std::string> names;
    for (auto match = std::sregex_iterator(code.begin(), code.end(), name); match != std::sregex_iterator();
         ++match)
        names.insert(match->str());
    return names;
}

char AccessKey(const std::string& text)
{
    // Stops before the last character, so an "&" at the very end marks no key.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] != '&')
            continue;
        // The first single "&" decides. The cast to unsigned char is needed because toupper is
        // undefined for negative values.
        if (text[i + 1] != '&')
            return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        ++i; // "&&" shows one "&"
    }
    return 0;
}

std::vector<std::string> LintResources(const std::map<std::string, long>& ids, const CResourceScript& script,
                                       const std::set<std::string>& namedByCode)
{
    std::vector<std::string> findings;
    CLint lint(ids, findings);
    for (const CResourceDialog& dialog : script.dialogs)
        lint.Dialog(dialog);
    for (const CResourceMenu& menu : script.menus)
        lint.Menu(menu);

    // A name that resource.h does not define makes a resource named by that
    // text, which the code's number never finds.
    for (const std::string& name : ResourceNames(script))
    {
        if (IsResourceIdName(name) && ids.count(name) == 0)
            findings.push_back("the resource " + name + " is not defined in resource.h");
    }
    const std::set<std::string> defined = NamesDefinedBy(script);
    for (const std::string& name : namedByCode)
    {
        // A name missing from the header is taken to belong to another source, such as IDC_ARROW
        // from the system, and is not reported.
        if (ids.count(name) != 0 && defined.count(name) == 0)
            findings.push_back("the code uses " + name + ", which no resource defines");
    }
    return findings;
}
