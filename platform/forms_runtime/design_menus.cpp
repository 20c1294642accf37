// Design-time menus: a form's top-level menus and their items, kept in the form's menu bar with
// the window system's menu functions (see forms.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/forms_runtime/forms_internal.h"

namespace Forms {

namespace {

// Design-time items are numbered outside 100..32767, where the program numbers the items it
// makes, and inside the 16 bits that a menu command carries. Fixed for the program's life.
constexpr int32_t FirstDesignMenuId = 40000;
constexpr int32_t LastDesignMenuId = 65535;
int32_t nextDesignMenuId = FirstDesignMenuId;

// The position of the entry from which popup hangs in menu; -1 when it is not there.
int PositionOfPopup(HMENU menu, HMENU popup) {
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (GetSubMenu(menu, position) == popup) {
            return position;
        }
    }
    return -1;
}

// The position of the plain item with that identifier directly in menu; -1 when it is not there.
int PositionOfCommand(HMENU menu, int32_t id) {
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (!GetSubMenu(menu, position) &&
            static_cast<int32_t>(GetMenuItemID(menu, position)) == id) {
            return position;
        }
    }
    return -1;
}

}  // namespace

std::vector<MenuControl*> Form::Impl::TopLevelMenus(Form& form) {
    std::vector<MenuControl*> topLevel;
    for (MenuControl* menu : form.menus_) {
        if (menu->IsTopLevel()) {
            topLevel.push_back(menu);
        }
    }
    return topLevel;
}

void Form::Impl::MakeMenus(Form& form) {
    Impl& live = *form.impl_;
    for (MenuControl* menu : form.menus_) {
        auto impl = std::make_unique<MenuControl::Impl>();
        impl->caption = menu->designCaption_;
        impl->visible = menu->designVisible_;
        menu->impl_ = impl.get();
        live.menus.push_back(std::move(impl));
    }
    HMENU bar{};
    for (MenuControl* menu : TopLevelMenus(form)) {
        MenuControl::Impl& top = *menu->impl_;
        top.popup = CreatePopupMenu();
        for (MenuControl* item : menu->items_) {
            if (item->impl_->visible) {
                AppendMenuA(top.popup, MF_STRING, static_cast<UINT_PTR>(item->commandId_),
                            item->impl_->caption.c_str());
            }
        }
        if (top.visible) {
            if (!bar) {
                bar = CreateMenu();
            }
            AppendMenuA(bar, MF_POPUP, PopupItemId(top.popup), top.caption.c_str());
        }
    }
    if (bar) {
        SetMenu(live.hWnd, bar);
    }
}

// ---- MenuControl -----------------------------------------------------------------------------

MenuControl::MenuControl(Form& owner, std::string caption, bool visible)
    : owner_(owner), parent_(nullptr), designCaption_(std::move(caption)), designVisible_(visible) {
    owner_.menus_.push_back(this);
}

MenuControl::MenuControl(MenuControl& parent, std::string caption, bool visible,
                         std::function<void()> click)
    : owner_(parent.owner_),
      parent_(&parent),
      designCaption_(std::move(caption)),
      designVisible_(visible),
      click_(std::move(click)) {
    // Design-time menus are two levels deep: top-level menus and their items.
    if (!parent.IsTopLevel() || nextDesignMenuId > LastDesignMenuId) {
        std::fputs("Forms: a design-time menu item needs a top-level parent and an identifier\n",
                   stderr);
        std::abort();
    }
    commandId_ = nextDesignMenuId++;
    parent.items_.push_back(this);
    owner_.menus_.push_back(this);
}

Boolean MenuControl::Visible() {
    return ToBoolean(Form::Impl::LiveMenu(*this).visible);
}

void MenuControl::SetVisible(bool visible) {
    Form::Impl::SetMenuVisible(*this, visible);
}

void MenuControl::SetCaption(std::string_view caption) {
    Form::Impl::SetMenuCaption(*this, caption);
}

std::string MenuControl::Caption() {
    return Form::Impl::LiveMenu(*this).caption;
}

void MenuControl::Click() const {
    if (click_) {
        click_();
    }
}

MenuControl::Impl& Form::Impl::LiveMenu(MenuControl& menu) {
    menu.owner_.Load();
    if (!menu.impl_) {
        RaiseError(ErrObjectUnloaded);
    }
    return *menu.impl_;
}

// Where a design-time menu goes back in: after the nearest earlier sibling that is there, else
// before the nearest later one, else at the end. Entries the program put around them stay put.
int Form::Impl::InsertionPoint(const std::vector<MenuControl*>& siblings, const MenuControl& menu,
                               HMENU container) {
    const auto find = [container](const MenuControl* sibling) {
        return sibling->IsTopLevel() ? PositionOfPopup(container, sibling->impl_->popup)
                                     : PositionOfCommand(container, sibling->commandId_);
    };
    const auto self = std::find(siblings.begin(), siblings.end(), &menu);
    for (auto it = self; it != siblings.begin();) {
        --it;
        if ((*it)->impl_->visible) {
            if (const int at = find(*it); at >= 0) {
                return at + 1;
            }
        }
    }
    for (auto it = self == siblings.end() ? self : self + 1; it != siblings.end(); ++it) {
        if ((*it)->impl_->visible) {
            if (const int at = find(*it); at >= 0) {
                return at;
            }
        }
    }
    return std::max(GetMenuItemCount(container), 0);
}

// Showing a top-level menu puts its popup on the menu bar (making the bar if the window has
// none); hiding it takes the popup off (detached, kept for later) and drops a bar left empty.
// A menu whose entry the program removed stays off: Visible keeps what was set.
void Form::Impl::SetMenuVisible(MenuControl& menu, bool visible) {
    MenuControl::Impl& live = LiveMenu(menu);
    if (live.visible == visible) {
        return;
    }
    live.visible = visible;
    Form& form = menu.owner_;
    const HWND hWnd = form.impl_->hWnd;
    if (menu.IsTopLevel()) {
        HMENU bar = GetMenu(hWnd);
        if (visible) {
            const bool newBar = !bar;
            if (newBar) {
                bar = CreateMenu();
            }
            InsertMenuA(bar, static_cast<UINT>(InsertionPoint(TopLevelMenus(form), menu, bar)),
                        MF_BYPOSITION | MF_POPUP, PopupItemId(live.popup), live.caption.c_str());
            if (newBar) {
                SetMenu(hWnd, bar);
            }
        } else if (const int at = PositionOfPopup(bar, live.popup); at >= 0) {
            RemoveMenu(bar, static_cast<UINT>(at), MF_BYPOSITION);
            if (GetMenuItemCount(bar) == 0) {
                SetMenu(hWnd, HMENU{});
                DestroyMenu(bar);
            }
        }
    } else {
        const HMENU popup = menu.parent_->impl_->popup;
        if (visible) {
            InsertMenuA(popup, static_cast<UINT>(InsertionPoint(menu.parent_->items_, menu, popup)),
                        MF_BYPOSITION | MF_STRING, static_cast<UINT_PTR>(menu.commandId_),
                        live.caption.c_str());
        } else if (const int at = PositionOfCommand(popup, menu.commandId_); at >= 0) {
            RemoveMenu(popup, static_cast<UINT>(at), MF_BYPOSITION);
        }
    }
    DrawMenuBar(hWnd);
}

// The caption changes in place: a top-level menu's entry is found on the bar by its popup (the
// program may have put entries around it), an item by its identifier in its popup. A menu that
// is not there keeps the caption for when it is shown.
void Form::Impl::SetMenuCaption(MenuControl& menu, std::string_view caption) {
    MenuControl::Impl& live = LiveMenu(menu);
    live.caption = caption;
    const HWND hWnd = menu.owner_.impl_->hWnd;
    if (menu.IsTopLevel()) {
        const HMENU bar = GetMenu(hWnd);
        if (const int at = PositionOfPopup(bar, live.popup); at >= 0) {
            ModifyMenuA(bar, static_cast<UINT>(at), MF_BYPOSITION | MF_POPUP,
                        PopupItemId(live.popup), live.caption.c_str());
        }
    } else if (live.visible) {
        const auto id = static_cast<UINT>(menu.commandId_);
        ModifyMenuA(menu.parent_->impl_->popup, id, MF_BYCOMMAND | MF_STRING, id,
                    live.caption.c_str());
    }
    DrawMenuBar(hWnd);
}

}  // namespace Forms
