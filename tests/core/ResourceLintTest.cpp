// The resources' ids and access keys against each other and the code: first
// the lint on small scripts that each hold one fault, then on the program's
// own resource scripts and code.
#include "tests/core/ResourceLint.h"

#include "tests/core/SourceTree.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

namespace fs = std::filesystem;

// IDOK is left out on purpose of the ids, so the lint must find it among the system ids.
// IDM_UNMADE is defined but used by no resource; that becomes a fault only once the code names it.
const char kFixtureHeader[] = R"(#ifndef FIXTURE_H
#define FIXTURE_H
#define IDC_STATIC (-1)
#define IDD_FIXTURE 100
#define IDC_NAME 10
#define IDM_FIXTURE 200
#define IDM_OPEN 300
#define IDM_SAVE 301
#define IDM_UNMADE 302
#endif
)";

// Clean: the same key twice, but on different levels of the menu.
const char kFixtureScript[] = R"(#include "fixture.h"
// Access keys: N name, O OK
IDD_FIXTURE DIALOGEX 0, 0, 100, 50
STYLE DS_SETFONT | WS_POPUP |
    WS_CAPTION
CAPTION "Fixture"
BEGIN
    LTEXT "&Name:", IDC_STATIC, 7, 7, 40, 8
    EDITTEXT IDC_NAME, 50, 7, 40, 12
    DEFPUSHBUTTON "&OK", IDOK, 7, 30,
        40, 14
END

IDM_FIXTURE MENU
BEGIN
    POPUP "File"
    BEGIN
        MENUITEM "&Open", IDM_OPEN
        MENUITEM SEPARATOR
        POPUP "&Recent"
        BEGIN
            MENUITEM "&Only one", IDM_SAVE
        END
    END
END
)";

// IDC_ARROW has the form of a resource id but is not in the header, so the clean test also shows
// that such names are let through.
const char kFixtureCode[] = "ShowDialog(IDD_FIXTURE, IDC_NAME); LoadCursor(IDC_ARROW);";

// Replaces the first match only.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    // An empty "from" means that this text stays as it is, so a case can change the script or the
    // header alone.
    if (!from.empty())
    {
        const auto at = text.find(from);
        // Catches a case whose text no longer occurs in the fixture. EXPECT_NE does not stop the
        // test, so the check below still has to keep replace from throwing on npos.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    return text;
}

// Takes the same steps as the test on the program's own files, but from strings, and puts the
// header's findings before those of the lint.
std::vector<std::string> LintTexts(const std::string& header, const std::string& script,
                                   const std::string& code)
{
    std::vector<std::string> findings;
    const std::map<std::string, long> ids = ParseResourceHeader(header, findings);
    CResourceScript parsed;
    ParseResourceScript(script, parsed);
    const std::vector<std::string> more = LintResources(ids, parsed, ResourceIdsNamedIn(code));
    findings.insert(findings.end(), more.begin(), more.end());
    return findings;
}

// One finding a line, so a comparison with "" prints all the faults when it fails.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// One fault planted in the clean fixture. Fields a case does not need are "" and not null, because
// they are turned into std::string.
struct CFaultCase
{
    const char* name;
    // Where the fault goes: the script, the header or the code.
    const char* scriptFrom;
    const char* scriptTo;
    const char* headerFrom;
    const char* headerTo;
    // Stands in place of the fixture's code as a whole; it is not a replacement within it.
    const char* code;
    // The full text of the expected finding, so a change of wording in the lint must be repeated
    // here.
    const char* finding;
};

// clang-format off
const CFaultCase kFaultCases[] = {
    {"DuplicateIdInADialog", "EDITTEXT IDC_NAME,", "EDITTEXT 1,", "", "", kFixtureCode,
     "dialog IDD_FIXTURE: the id 1 is used twice (1 and IDOK)"},
    {"AccessKeyTwiceInADialog", "\"&OK\"", "\"&Next\"", "", "", kFixtureCode,
     "dialog IDD_FIXTURE: the access key N is used twice (\"&Name:\" and \"&Next\")"},
    {"AccessKeyTwiceInOnePopup", "\"&Open\"", "\"&Recent files\"", "", "", kFixtureCode,
     "menu IDM_FIXTURE, popup File: the access key R is used twice (\"&Recent files\" and \"&Recent\")"},
    {"DuplicateCommandInAMenu", "\"&Only one\", IDM_SAVE", "\"&Only one\", IDM_OPEN", "", "", kFixtureCode,
     "menu IDM_FIXTURE: the id 300 is used twice (IDM_OPEN and IDM_OPEN)"},
    {"KeysCommentThatDiffers", "N name, O OK", "N name", "", "", kFixtureCode,
     "dialog IDD_FIXTURE: the comment lists the access keys N, the template has NO"},
    {"NoKeysComment", "// Access keys: N name, O OK\n", "", "", "", kFixtureCode,
     "dialog IDD_FIXTURE: no \"// Access keys:\" comment above the template"},
    {"UndefinedControlId", "EDITTEXT IDC_NAME,", "EDITTEXT IDC_NAEM,", "", "", kFixtureCode,
     "dialog IDD_FIXTURE: the id IDC_NAEM is not defined in resource.h"},
    {"UndefinedResourceName", "IDD_FIXTURE DIALOGEX", "IDD_FIXTUER DIALOGEX", "", "", kFixtureCode,
     "the resource IDD_FIXTUER is not defined in resource.h"},
    {"IdDefinedTwice", "", "", "#define IDM_SAVE 301\n", "#define IDM_SAVE 301\n#define IDM_SAVE 303\n", kFixtureCode,
     "resource.h defines IDM_SAVE twice"},
    {"CodeUsesAnIdThatNoResourceDefines", "", "", "", "", "Check(IDM_UNMADE);",
     "the code uses IDM_UNMADE, which no resource defines"},
};
// clang-format on

class ResourceLintFaultTest : public testing::TestWithParam<CFaultCase>
{
};

} // namespace

// Guards against false alarms: the fixture has continued lines, a separator, a nested popup, and
// the key O in the dialog and on two menu levels.
TEST(ResourceLintTest, FindsNothingInACleanScript)
{
    EXPECT_EQ(Joined(LintTexts(kFixtureHeader, kFixtureScript, kFixtureCode)), "");
}

TEST_P(ResourceLintFaultTest, FindsTheFault)
{
    const CFaultCase& c = GetParam();
    const std::vector<std::string> findings =
        LintTexts(Replaced(kFixtureHeader, c.headerFrom, c.headerTo),
                  Replaced(kFixtureScript, c.scriptFrom, c.scriptTo), c.code);
    // Looks for the finding among others, since one fault can cause several. With the dialog's
    // name misspelt, the lint also reports that the code uses IDD_FIXTURE, which no resource
    // defines.
    EXPECT_NE(std::find(findings.begin(), findings.end(), c.finding), findings.end()) << Joined(findings);
}

INSTANTIATE_TEST_SUITE_P(Faults, ResourceLintFaultTest, testing::ValuesIn(kFaultCases), CaseName());

TEST(ResourceLintTest, AccessKeyIsTheLetterAfterASingleAmpersand)
{
    EXPECT_EQ(AccessKey("Cop&y"), 'Y');
    // The first single "&" gives the key, and the later "&&" does not change it.
    EXPECT_EQ(AccessKey("&Date && Time Received (%D)"), 'D');
    // Both characters of "&&" are skipped; otherwise the second one would make the space after it
    // a key.
    EXPECT_EQ(AccessKey("Ignore && go on"), 0);
    EXPECT_EQ(AccessKey("Account (%N)"), 0);
}

TEST(ProgramResourcesTest, IdsAndAccessKeysAgreeWithEachOtherAndTheCode)
{
    const fs::path root = QUORBINET_SOURCE_DIR;
    std::vector<std::string> findings;
    const std::map<std::string, long> ids =
        ParseResourceHeader(FileText(root / "resources/resource.h"), findings);
    // Needed for the call only; MainScriptIncludesEveryFragment is the test that looks at it.
    std::set<std::string> included;
    const CResourceScript script = ReadProgramScripts(root, included);
    // Names from all the files are merged before the lint, so an unused definition is reported
    // once and not for each file that names it.
    std::set<std::string> named;
    for (const fs::path& file : ProgramFiles(root, {".cpp", ".h"}))
    {
        const std::set<std::string> more = ResourceIdsNamedIn(FileText(file));
        named.insert(more.begin(), more.end());
    }
    const std::vector<std::string> more = LintResources(ids, script, named);
    findings.insert(findings.end(), more.begin(), more.end());

    EXPECT_EQ(Joined(findings), "");
    // Without dialogs and menus there would be little to find fault with, and the check above
    // could pass for the wrong reason. The dialogs have a lower bound, so more may be added; a
    // second menu needs a change here.
    EXPECT_GE(script.dialogs.size(), 3u) << "the fragments were not read";
    EXPECT_EQ(script.menus.size(), 1u);
}

TEST(ProgramResourcesTest, MainScriptIncludesEveryFragment)
{
    const fs::path root = QUORBINET_SOURCE_DIR;
    std::set<std::string> included;
    ReadProgramScripts(root, included);
    // A script that is not included would escape the lint above. Paths are compared relative to
    // the root and with "/" as separator, so the result does not depend on the platform's own
    // separator.
    for (const fs::path& file : ProgramFiles(root, {".rc"}))
        EXPECT_EQ(included.count(fs::relative(file, root).generic_string()), 1u) << file;
}
