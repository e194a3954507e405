#pragma once
// printf-style log lines with a level. The sink is replaceable so tests can read what was logged.
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

using LogSink = std::function<void(LogLevel, const std::string&)>;

/// Logs one formatted line at Info level.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Logs one formatted line at the given level.
void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Replaces where lines go (default: stderr with a level prefix). Returns the previous sink.
/// An empty sink restores the default.
LogSink setLogSink(LogSink sink);

}  // namespace engine
