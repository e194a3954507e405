#pragma once
// How a dialog tells its owner that it opened and that it closed.
//
// Dialogs hold their delegate as std::weak_ptr: the owner is never kept alive by its dialog, and
// a dialog whose owner has gone closes without calling anyone.
#include <memory>

#include "engine/Layer.h"
#include "engine/Value.h"

class DialogDelegate {
public:
    virtual ~DialogDelegate() = default;
    /// The dialog starts to show; owners switch their own input off (layers do not swallow).
    virtual void dialogShow(engine::Layer* dialog) = 0;
    /// The dialog has finished closing. `extra` is the dialog's result object, or null.
    virtual void dialogClosed(engine::Layer* dialog, int result,
                              std::shared_ptr<engine::Value> extra) = 0;
};
