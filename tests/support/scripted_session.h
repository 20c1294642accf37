// One scripted session of a person with the program, the same on every system it runs on: the
// session test of each system plays it through that system's real windows and compares the
// dump it ends with against the one below, handle values aside. Each run also writes its dump to
// a file, and CI compares the files of the systems.
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/window_system.h"
#include "tests/support/captions.h"
#include "tests/support/lines.h"

namespace TestSupport {

struct SessionStep {
    enum class Kind { Add, Pick, Dump };
    Kind kind;
    std::string item;                  // Pick: the caption of the item clicked
    std::string option;                // Pick: the dialog's option
    std::vector<std::string> answers;  // the prompts' answers in order; "" is Cancel
};

inline std::vector<SessionStep> ScriptedSession() {
    using Kind = SessionStep::Kind;
    return {
        {Kind::Add, "", "", {"File", "Open"}},
        {Kind::Add, "", "", {"Edit", "Copy"}},
        {Kind::Pick, "Copy", "Insert Item Before this Point.", {"Cut"}},
        {Kind::Pick, "Cut", "Insert Sub-menu After this Point.", {"Find", "Next"}},
        {Kind::Pick, "Open", "Insert Item After this Point.", {"Save"}},
        {Kind::Pick,
         "Next",
         "Insert Item After this Point.",
         {"Gr\xC3\xB6\xC3\x9F"
          "e \xE2\x82\xAC"}},
        {Kind::Pick, "Copy", "Delete Item.", {}},
        {Kind::Pick, "Save", "Insert Sub-menu Before this Point.", {"Recent", ""}},
        {Kind::Pick, "Next", "Continue.", {}},
        {Kind::Add, "", "", {"Help", "About"}},
        {Kind::Pick, "About", "Insert Sub-menu After this Point.", {"Tools", "Options"}},
        {Kind::Pick, "Options", "Delete Item.", {}},
        {Kind::Dump, "", "", {}},
    };
}

// The dump the session ends with, as WithoutHandleValues writes it.
inline const char* const kScriptedSessionDump =
    "\n"
    "Menu Caption              Menu Handle  Menu ID  Position\n"
    "------------              -----------  -------  --------\n"
    "File|H1|-1|0\n"
    "Open|H2|40000|0\n"
    "Save|H2|103|1\n"
    "Edit|H1|-1|1\n"
    "Cut|H3|101|0\n"
    "Find|H3|-1|1\n"
    "Next|H4|102|0\n"
    "Gr\xC3\xB6\xC3\x9F"
    "e \xE2\x82\xAC|H4|104|1\n"
    "Help|H1|-1|2\n"
    "About|H5|105|0\n";

// The identifier of the first plain item in pre-order with that caption; -1 if there is none.
inline int32_t CommandIdOf(HMENU hMenu, const std::string& caption) {
    for (int position = 0; position < GetMenuItemCount(hMenu); ++position) {
        if (const HMENU hPopup = GetSubMenu(hMenu, position)) {
            if (const int32_t id = CommandIdOf(hPopup, caption); id != -1) {
                return id;
            }
        } else if (CaptionAt(hMenu, position) == caption) {
            return static_cast<int32_t>(GetMenuItemID(hMenu, position));
        }
    }
    return -1;
}

// The trace with each row written as caption|handle|identifier|position, the handle (the third
// number from the end) as H1, H2, ... by first appearance; lines without three numbers at the
// end (the heading) stay as they are.
inline std::string WithoutHandleValues(const std::string& trace) {
    std::map<std::string, int> handles;
    std::string out;
    for (const std::string& line : Lines(trace)) {
        std::vector<std::string> numbers;
        size_t end = line.size();
        while (numbers.size() < 3) {
            const size_t start = line.find_last_of(' ', end == 0 ? 0 : end - 1);
            const size_t from = start == std::string::npos ? 0 : start + 1;
            const std::string token = line.substr(from, end - from);
            const bool isNumber = token.find_first_of("0123456789") != std::string::npos &&
                                  token.find_first_not_of("-0123456789") == std::string::npos;
            if (!isNumber || start == std::string::npos) {
                break;
            }
            numbers.insert(numbers.begin(), token);
            end = line.find_last_not_of(' ', start);
            end = end == std::string::npos ? 0 : end + 1;
        }
        if (numbers.size() < 3) {
            out += line + "\n";
            continue;
        }
        const auto [it, added] = handles.emplace(numbers[0], static_cast<int>(handles.size()) + 1);
        (void)added;
        out += line.substr(0, end) + "|H" + std::to_string(it->second) + "|" + numbers[1] + "|" +
               numbers[2] + "\n";
    }
    return out;
}

}  // namespace TestSupport
