// Counts DrawMenuBar calls for one window, through the window and menu service's observers.
#pragma once

#include "platform/window_service/window_service.h"

namespace TestSupport {

class DrawCounter : public WindowServiceObserver {
  public:
    explicit DrawCounter(HWND hWnd) : hWnd_(hWnd) { AddWindowServiceObserver(this); }
    ~DrawCounter() { RemoveWindowServiceObserver(this); }
    DrawCounter(const DrawCounter&) = delete;
    DrawCounter& operator=(const DrawCounter&) = delete;
    int count = 0;

  private:
    void MenuBarSet(HWND) override {}
    void MenuBarDrawn(HWND hWnd) override { count += hWnd == hWnd_ ? 1 : 0; }
    void WindowDestroyed(HWND) override {}
    HWND hWnd_;
};

}  // namespace TestSupport
