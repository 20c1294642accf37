// The action dialog's six options as it shows them, in the order of its actions.
#pragma once

#include <QString>

namespace TestSupport {

inline const QString kContinue = "Continue.";
inline const QString kItemBefore = "Insert Item Before this Point.";
inline const QString kItemAfter = "Insert Item After this Point.";
inline const QString kSubMenuBefore = "Insert Sub-menu Before this Point.";
inline const QString kSubMenuAfter = "Insert Sub-menu After this Point.";
inline const QString kDelete = "Delete Item.";

inline const QString kDialogOptions[] = {kContinue,      kItemBefore,   kItemAfter,
                                         kSubMenuBefore, kSubMenuAfter, kDelete};

}  // namespace TestSupport
