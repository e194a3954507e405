#pragma once
// A host for tests: defines every host method, records each request, answers commands with
// scripted immediate answers, and lets the test deliver any reply.
#include <map>
#include <string>
#include <vector>

#include "bridge/HostClass.h"

namespace bridge {

class ScriptedHost {
public:
    struct Request {
        std::string method;
        std::vector<HostArgument> arguments;
        /// The first text argument (the command text for callNativeFunction), or "".
        std::string text() const;
    };

    /// Defines the five host methods in `hostClass`.
    void attach(HostClass& hostClass);
    /// Removes one method again, to see what the library does without it.
    static void detachMethod(HostClass& hostClass, const std::string& name);

    const std::vector<Request>& requests() const { return requests_; }
    void clear() { requests_.clear(); }
    /// The command texts sent through callNativeFunction, in order.
    std::vector<std::string> commands() const;

    /// The immediate answer given to commands of an action ("" by default).
    void setAnswer(const std::string& action, const std::string& answer) {
        answers_[action] = answer;
    }

    // Replies, delivered as the host would (the caller stands in for the main thread).
    static void replySocial(int result, const std::string& message);
    static void replyCommand(int result, const std::string& data, const std::string& extra = {});
    static void replyMultiplayer(int result, const std::string& data, const std::string& extra);

private:
    std::string answerFor(const std::string& command) const;

    std::vector<Request> requests_;
    std::map<std::string, std::string> answers_;
};

/// The value of "action" in a command text, or "" when it has none.
std::string commandAction(const std::string& command);

}  // namespace bridge
