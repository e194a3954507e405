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

std::optional<std::string> HostClass::callStaticMethod(const std::string& name,
                                                       const std::string& descriptor,
                                                       const std::vector<HostArgument>& arguments) {
    if (const HostStaticMethod* method = findStaticMethod(name, descriptor)) {
        // Copy: the host may redefine its methods while one of them runs.
        HostStaticMethod call = *method;
        return call(arguments);
    }
    // Held for the call: a reply during it may swap the back end.
    if (std::shared_ptr<HostClassBackend> backend = backend_)
        return backend->callStaticMethod(name, descriptor, arguments);
    return std::nullopt;
}

}  // namespace bridge
