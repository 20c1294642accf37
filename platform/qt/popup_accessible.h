// What a screen reader is told about the program's popups: each open level a menu whose children
// are its entries (menu items, or menus for the entries that open a popup), made on first use.
#pragma once

#include <QAccessible>
#include <QString>

class QObject;

namespace Forms::QtRendering {

// Qt's accessibility factory (QAccessible::installFactory) for PopupWindow: the popup's interface
// for a PopupWindow, nullptr for any other object.
QAccessibleInterface* PopupWindowAccessible(const QString& key, QObject* object);

}  // namespace Forms::QtRendering
