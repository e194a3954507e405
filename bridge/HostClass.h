#pragma once
// The host helper class: the static methods the host offers, found by name and method
// descriptor at the moment of each call, so a host can come and go and a missing method is simply
// not called. Methods are defined in this process (desktop host, tests) or live in a back end
// (the Java class of a Java host).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bridge {

/// An argument as the host receives it: a text or a float.
using HostArgument = std::variant<std::string, float>;
/// A static host method; returns its immediate answer ("" for void methods).
using HostStaticMethod = std::function<std::string(const std::vector<HostArgument>&)>;

/// Method names and descriptors the game calls.
namespace host {
inline constexpr const char* kOpenUrl = "openUrl";
inline constexpr const char* kOpenUrlSignature = "(Ljava/lang/String;)V";
inline constexpr const char* kShareToFacebook = "shareToFacebook";
inline constexpr const char* kShareToFacebookSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;)V";
inline constexpr const char* kShareToTwitter = "shareToTwitter";
inline constexpr const char* kShareToTwitterSignature = "(Ljava/lang/String;)V";
inline constexpr const char* kVibrate = "vibrate";
inline constexpr const char* kVibrateSignature = "(F)V";
inline constexpr const char* kCallNativeFunction = "callNativeFunction";
inline constexpr const char* kCallNativeFunctionSignature =
    "(Ljava/lang/String;)Ljava/lang/String;";
}  // namespace host

/// Static methods that live outside this process's definitions, such as a JVM class.
class HostClassBackend {
public:
    virtual ~HostClassBackend() = default;
    /// The method's immediate answer ("" for void methods), or nullopt when the class has no
    /// method of that name and descriptor.
    virtual std::optional<std::string> callStaticMethod(
        const std::string& name, const std::string& descriptor,
        const std::vector<HostArgument>& arguments) = 0;
};

class HostClass {
public:
    void defineStaticMethod(const std::string& name, const std::string& descriptor,
                            HostStaticMethod method);
    void removeStaticMethod(const std::string& name, const std::string& descriptor);
    void clear() { methods_.clear(); }
    /// Null when the host has no such method.
    const HostStaticMethod* findStaticMethod(const std::string& name,
                                             const std::string& descriptor) const;

    /// Where methods that are not defined here are looked for (null: nowhere).
    void setBackend(std::shared_ptr<HostClassBackend> backend) { backend_ = std::move(backend); }
    const std::shared_ptr<HostClassBackend>& backend() const { return backend_; }

    /// Calls a defined method, else the back end's; nullopt when neither has it.
    std::optional<std::string> callStaticMethod(const std::string& name,
                                                const std::string& descriptor,
                                                const std::vector<HostArgument>& arguments);

private:
    std::map<std::pair<std::string, std::string>, HostStaticMethod> methods_;
    std::shared_ptr<HostClassBackend> backend_;
};

}  // namespace bridge
