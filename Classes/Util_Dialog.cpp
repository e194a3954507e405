#include "Util_Dialog.h"

#include "Toast.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace {
constexpr int kToastZOrder = 1;
}

void Util_Dialog::showToast(const std::string& text, float duration) {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) {
        engine::logWarning("toast \"%s\" dropped: no running scene", text.c_str());
        return;
    }
    auto toast = Toast::create(text, duration);
    scene->addChild(toast, kToastZOrder);
    toast->showToast();
}
