// The scripted session that every system plays (tests/support/scripted_session.h), through the
// real widgets: it must end with the shared dump, handle values aside. The dump is also written
// to a file, which CI compares with the Windows build's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/program_fixture.h"
#include "tests/support/session_player.h"

namespace {

using namespace TestSupport;

class SessionDumpTest : public ProgramFixture {};

std::vector<ModalAnswer> Prompts(const SessionStep& step) {
    std::vector<ModalAnswer> prompts;
    for (const std::string& answer : step.answers) {
        prompts.push_back(answer.empty() ? PromptCancel() : PromptOk(answer));
    }
    return prompts;
}

TEST_F(SessionDumpTest, TheScriptedSessionEndsWithTheSharedDump) {
    SessionPlayer player;
    player.add = [](const SessionStep& step) {
        PressMainButton("Add Item to Menu Bar", Prompts(step));
    };
    player.pick = [](const SessionStep& step) {
        const int32_t id = CommandIdOf(GetMenu(Main().hWnd()), step.item);
        ASSERT_NE(id, -1) << "no item " << step.item;
        // A menu command as the window system delivers it to the hooked window.
        AnswerNextModal(DialogChoose(QString::fromStdString(step.option)));
        AnswerNextModals(Prompts(step));
        SendMessageA(Main().hWnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        EXPECT_TRUE(AllAnswered());
        Settle();
    };
    player.dump = [] { PressMainButton("Dump  to Debug Window"); };
    PlayScriptedSession(player, ORVANE_SESSION_DUMP);
}

}  // namespace
