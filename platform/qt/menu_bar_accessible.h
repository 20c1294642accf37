// What a screen reader is told about the screen's menu bar: a menu bar whose children are its
// entries, each a menu item named by its caption without the mnemonic's '&'. The entries are no
// widgets, so each gets an interface of its own, made when a reader first asks for it.
#pragma once

#include <QAccessible>
#include <QString>

class QObject;

namespace Forms::QtRendering {

// Qt's accessibility factory (QAccessible::installFactory) for MenuBarWidget: the bar's
// interface for a MenuBarWidget, nullptr for any other object.
QAccessibleInterface* MenuBarAccessible(const QString& key, QObject* object);

}  // namespace Forms::QtRendering
