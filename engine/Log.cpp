/*
 * Turns printf-style calls into text lines and hands each to one replaceable sink, which writes to
 * stderr until another is set. The variadic functions differ only in the level they pass: each
 * opens its argument list, lets emit format and deliver the line, then closes the list. A mutex
 * kept beside the sink orders deliveries and sink changes across threads.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace {

const char* levelPrefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "log";
}

void writeToStderr(LogLevel level, const std::string& line) {
    std::fprintf(stderr, "[%s] %s\n", levelPrefix(level), line.c_str());
}

// The texture loader logs from its own thread, so the sink is guarded.
struct SinkSlot {
    std::mutex mutex;
    LogSink sink = writeToStderr;
};

SinkSlot& sinkSlot() {
    static SinkSlot slot;
    return slot;
}

std::string formatLine(const char* format, va_list args) {
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    // One extra char for the terminator: "abc" measures 3 and needs 4.
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

void emit(LogLevel level, const char* format, va_list args) {
    std::string line = formatLine(format, args);
    SinkSlot& slot = sinkSlot();
    // Formatting is done before locking. The lock is held while the sink runs, so a sink must not
    // log or call setLogSink itself: std::mutex is not recursive.
    std::lock_guard lock(slot.mutex);
    slot.sink(level, line);
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(LogLevel::Info, format, args);
    va_end(args);
}

void logAt(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(level, format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(LogLevel::Warning, format, args);
    va_end(args);
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(LogLevel::Error, format, args);
    va_end(args);
}

LogSink setLogSink(LogSink sink) {
    SinkSlot& slot = sinkSlot();
    std::lock_guard lock(slot.mutex);
    LogSink previous = std::move(slot.sink);
    // Calling an empty std::function throws, so the slot is never left empty.
    slot.sink = sink ? std::move(sink) : LogSink(writeToStderr);
    return previous;
}

}  // namespace engine
