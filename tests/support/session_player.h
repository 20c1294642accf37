// The scripted session (scripted_session.h) played through a system's real windows: each
// system's session test says how it adds, picks and dumps; the session must end with the shared
// dump, handle values aside, which is also written to a file that CI compares across systems.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/forms_runtime/debug_output.h"
#include "tests/support/dump_rows.h"
#include "tests/support/scripted_session.h"

namespace TestSupport {

struct SessionPlayer {
    // "Add Item to Menu Bar" pressed, the step's prompts answered.
    std::function<void(const SessionStep&)> add;
    // The step's item's menu command, its option chosen in the dialog, its prompts answered.
    std::function<void(const SessionStep&)> pick;
    // "Dump  to Debug Window" pressed.
    std::function<void()> dump;
};

inline void PlayScriptedSession(const SessionPlayer& player, const char* dumpFile) {
    std::string trace;
    for (const SessionStep& step : ScriptedSession()) {
        SCOPED_TRACE(step.item + " " + step.option);
        switch (step.kind) {
            case SessionStep::Kind::Add:
                player.add(step);
                break;
            case SessionStep::Kind::Pick:
                player.pick(step);
                break;
            case SessionStep::Kind::Dump:
                trace += DebugOutputOf(player.dump);
                break;
        }
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    if (!Forms::Debug::Enabled) {
        GTEST_SKIP() << "only a debugging build writes the dump";
    }
    const std::string dump = WithoutHandleValues(trace);
    EXPECT_EQ(dump, kScriptedSessionDump);
    if (FILE* out = std::fopen(dumpFile, "wb")) {
        std::fwrite(dump.data(), 1, dump.size(), out);
        std::fclose(out);
    }
}

}  // namespace TestSupport
