#pragma once
// What the library keeps from the JVM that loaded it. JNI_OnLoad is the only moment the VM is
// handed over and FindClass sees the host's own classes, so the VM and the host helper class
// (QUORBLY_JNI_HOST_CLASS) are kept from then on, in this one place.
#include <jni.h>

#include <memory>

#include "bridge/HostClass.h"

namespace bridge::jni {

/// The host helper class of that VM, or null when no JVM loaded the library.
std::shared_ptr<HostClassBackend> loadedHostClass();
/// Sends `hostClass`'s requests to the loaded host helper class; false when there is none.
bool attachLoadedHost(HostClass& hostClass);

}  // namespace bridge::jni
