// The real program with a side door for the tests that drive it from outside: commands on
// standard input make or remove many popups at once, which through the real prompts would take
// minutes. Everything the tests check they check through the real windows with real input.
//   popups N   the bar gets popups (one item each) at its end until it has N entries
//   keep N     entries go from the bar's end until N are left
// Each command is answered on standard output with "done <command>" once the bar is redrawn.
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <iostream>
#include <sstream>
#include <string>

#include "forms/frmOrvane.h"
#include "menu/menu.h"
#include "platform/forms_runtime/forms.h"

namespace {

void Command(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    int count = 0;
    words >> verb >> count;
    const HWND hWnd = Forms::DefaultInstance<frmOrvane>().hWnd();
    const HMENU bar = GetMenu(hWnd);
    if (verb == "popups" && bar) {
        while (GetMenuItemCount(bar) < count) {
            const std::string submenu = Menu::NextSubmenuName();
            Menu::AddSubMenu(bar, submenu, Menu::NextItemName());
        }
    } else if (verb == "keep" && bar) {
        while (GetMenuItemCount(bar) > count) {
            const int last = GetMenuItemCount(bar) - 1;
            const HMENU popup = GetSubMenu(bar, last);
            RemoveMenu(bar, static_cast<UINT>(last), MF_BYPOSITION);
            DestroyMenu(popup);
        }
    }
    DrawMenuBar(hWnd);
    // The window takes its new size before the answer: the layout is laid out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    std::cout << "done " << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            Command(line);
        }
    });
    return Forms::Run<frmOrvane>(argc, argv);
}
