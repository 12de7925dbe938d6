// The program's source tree read as text on the build machine: its code
// files and its resource scripts.
#ifndef QUORBINET_TESTS_CORE_SOURCETREE_H
#define QUORBINET_TESTS_CORE_SOURCETREE_H

#include "tests/core/ResourceLint.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// Every file of the program's source folders with one of the extensions.
// Those are the folders with a CMakeLists.txt of their own, which a build
// folder inside the tree has not.
std::vector<std::filesystem::path> ProgramFiles(const std::filesystem::path& root,
                                                const std::set<std::string>& extensions);

std::string FileText(const std::filesystem::path& path);

// The main script and the fragments it includes, as the resource compiler
// reads them; relative paths of the fragments in included.
CResourceScript ReadProgramScripts(const std::filesystem::path& root, std::set<std::string>& included);

#endif
