// Orvane starts the forms runtime with its startup form; there is no start-up code of its own
// beyond what it says of itself on the command line.
#include "forms/frmOrvane.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/forms.h"

namespace {

constexpr const char* kSummary =
    Forms::Debug::Enabled
        ? "Orvane: a window that edits its own menu bar while it runs. \"Add Item to Menu Bar\"\n"
          "puts new popups on the bar; a click on any menu item opens a dialog that inserts an\n"
          "item or a sub-menu before or after it, or deletes it. \"Dump  to Debug Window\"\n"
          "writes the whole menu tree as a table into the Debug window, which opens beside\n"
          "the main window, and to standard error."
        : "Orvane: a window that edits its own menu bar while it runs. \"Add Item to Menu Bar\"\n"
          "puts new popups on the bar; a click on any menu item opens a dialog that inserts an\n"
          "item or a sub-menu before or after it, or deletes it. This build has no debug\n"
          "output: \"Dump  to Debug Window\" writes nothing.";

}  // namespace

int main(int argc, char** argv) {
    return Forms::Run<frmOrvane>(argc, argv,
                                 {.name = "Orvane",
                                  .command = "orvane",
                                  .version = ORVANE_VERSION,
                                  .summary = kSummary,
                                  .runningMutex = ORVANE_RUNNING_MUTEX});
}
