// Reads resource.h, the resource scripts and the program's code as text, far
// enough to tell whether their ids and access keys agree: what it finds is a
// list of readable faults, empty when all is well.
#ifndef QUORBINET_TESTS_CORE_RESOURCELINT_H
#define QUORBINET_TESTS_CORE_RESOURCELINT_H

#include <map>
#include <set>
#include <string>
#include <vector>

struct CResourceControl
{
    std::string text;
    std::string id;
};

struct CResourceDialog
{
    std::string name;
    // The comment line right above the template, or empty.
    std::string comment;
    std::vector<CResourceControl> controls;
};

// One level of a menu: its items and the titles of its popups, in order,
// with the popups' own levels.
struct CMenuLevel
{
    std::string title;
    std::vector<CResourceControl> items;
    std::vector<CMenuLevel> popups;
};

struct CResourceMenu
{
    std::string name;
    CMenuLevel top;
};

struct CResourceScript
{
    std::vector<CResourceDialog> dialogs;
    std::vector<CResourceMenu> menus;
    // The names of the other resources (icons, strings, the version).
    std::set<std::string> otherNames;
};

// The value of every #define with one; a name defined twice is a finding.
std::map<std::string, long> ParseResourceHeader(const std::string& text, std::vector<std::string>& findings);

// Adds the dialogs, menus and other resources of one script; included
// scripts are not followed.
void ParseResourceScript(const std::string& text, CResourceScript& script);

// The resource ids (ID[CDIMS]_...) that code names.
std::set<std::string> ResourceIdsNamedIn(const std::string& code);

// The letter after the text's single "&", upper case, or 0 for none.
char AccessKey(const std::string& text);

// Duplicate ids within a dialog or a menu, ids resource.h does not define,
// an access key twice within a dialog or one level of a menu, a dialog whose
// access-key comment does not list its keys, and a resource id the code
// names that no resource defines.
std::vector<std::string> LintResources(const std::map<std::string, long>& ids, const CResourceScript& script,
                                       const std::set<std::string>& namedByCode);

#endif
