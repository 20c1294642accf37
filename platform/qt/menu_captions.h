// The captions of the service's menu entries as the screen shows them and a reader speaks them.
#pragma once

#include <QString>

#include "platform/window_service/window_service.h"

namespace Forms::QtRendering {

// The caption of the entry at a position, read in full.
QString EntryCaption(HMENU hMenu, int position);

// The caption as a reader speaks it: '&' marks the next letter as the mnemonic and is not read,
// "&&" is one '&'.
QString WithoutMnemonics(const QString& caption);

}  // namespace Forms::QtRendering
