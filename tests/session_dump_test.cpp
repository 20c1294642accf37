// The scripted session that every system plays (tests/support/scripted_session.h), through the
// real widgets: it must end with the shared dump, handle values aside. The dump is also written
// to a file, which CI compares with the Windows build's.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/debug_output.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/program_fixture.h"
#include "tests/support/scripted_session.h"

namespace {

using namespace TestSupport;

class SessionDumpTest : public ProgramFixture {};

TEST_F(SessionDumpTest, TheScriptedSessionEndsWithTheSharedDump) {
    std::ostringstream trace;
    for (const SessionStep& step : ScriptedSession()) {
        SCOPED_TRACE(step.item + " " + step.option);
        std::vector<ModalAnswer> prompts;
        for (const std::string& answer : step.answers) {
            prompts.push_back(answer.empty() ? PromptCancel() : PromptOk(answer));
        }
        switch (step.kind) {
            case SessionStep::Kind::Add:
                PressMainButton("Add Item to Menu Bar", prompts);
                break;
            case SessionStep::Kind::Pick: {
                const int32_t id = CommandIdOf(GetMenu(Main().hWnd()), step.item);
                ASSERT_NE(id, -1) << "no item " << step.item;
                // A menu command as the window system delivers it to the hooked window.
                AnswerNextModal(DialogChoose(QString::fromStdString(step.option)));
                AnswerNextModals(prompts);
                SendMessageA(Main().hWnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
                EXPECT_TRUE(AllAnswered());
                Settle();
                break;
            }
            case SessionStep::Kind::Dump:
                Forms::Debug::SetSink(&trace);
                PressMainButton("Dump  to Debug Window");
                Forms::Debug::SetSink(nullptr);
                break;
        }
    }
    if (!Forms::Debug::Enabled) {
        GTEST_SKIP() << "only a debugging build writes the dump";
    }
    const std::string dump = WithoutHandleValues(trace.str());
    EXPECT_EQ(dump, kScriptedSessionDump);
    if (FILE* out = std::fopen(ORVANE_SESSION_DUMP, "wb")) {
        std::fwrite(dump.data(), 1, dump.size(), out);
        std::fclose(out);
    }
}

}  // namespace
