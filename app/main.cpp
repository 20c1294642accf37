// Orvane starts the forms runtime with its startup form; there is no start-up code of its own
// beyond what it says of itself on the command line.
#include "forms/frmOrvane.h"
#include "platform/forms_runtime/debug_output.h"
#include "platform/forms_runtime/forms.h"

namespace {

constexpr const char* kSummary =
    Forms::Debug::Enabled
        ? "Orvane: a window that edits its own menu bar while it runs.\n"
          "\"Add Item to Menu Bar\" puts new popups on the bar; a click on any menu item\n"
          "opens a dialog that inserts an item or a sub-menu before or after it, or\n"
          "deletes it. \"Dump  to Debug Window\" writes the whole menu tree as a table\n"
          "into the Debug window, which opens beside the main window, and to standard\n"
          "error."
        : "Orvane: a window that edits its own menu bar while it runs.\n"
          "\"Add Item to Menu Bar\" puts new popups on the bar; a click on any menu item\n"
          "opens a dialog that inserts an item or a sub-menu before or after it, or\n"
          "deletes it. This build has no debug output: \"Dump  to Debug Window\" writes\n"
          "nothing.";

}  // namespace

int main(int argc, char** argv) {
    return Forms::Run<frmOrvane>(argc, argv,
                                 {.name = "Orvane",
                                  .command = "orvane",
                                  .version = ORVANE_VERSION,
                                  .summary = kSummary,
                                  .runningMutex = ORVANE_RUNNING_MUTEX});
}
