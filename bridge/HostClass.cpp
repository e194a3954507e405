#include "bridge/HostClass.h"

namespace bridge {

void HostClass::defineStaticMethod(const std::string& name, const std::string& descriptor,
                                   HostStaticMethod method) {
    methods_[{name, descriptor}] = std::move(method);
}

void HostClass::removeStaticMethod(const std::string& name, const std::string& descriptor) {
    methods_.erase({name, descriptor});
}

const HostStaticMethod* HostClass::findStaticMethod(const std::string& name,
                                                    const std::string& descriptor) const {
    auto it = methods_.find({name, descriptor});
    return it == methods_.end() ? nullptr : &it->second;
}

}  // namespace bridge
