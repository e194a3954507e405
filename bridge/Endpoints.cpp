/*
 * Looks up an endpoint's address in the engine's stored settings at each call, handing over its
 * fallback as default.
 */
#include "bridge/Endpoints.h"

#include "engine/Director.h"
#include "engine/UserDefault.h"

namespace bridge::endpoints {

std::string value(const Endpoint& endpoint) {
    return engine::Director::instance().userDefault().getStringForKey(endpoint.key,
                                                                      endpoint.fallback);
}

}  // namespace bridge::endpoints
