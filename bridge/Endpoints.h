#pragma once
// Addresses the game sends players to. Each is a stored setting with a default, so a build or a
// player can point them elsewhere without a code change.
#include <string>

namespace bridge::endpoints {

struct Endpoint {
    const char* key;       ///< stored-settings key
    const char* fallback;  ///< used while the setting is absent
};

inline constexpr Endpoint kStudioFacebookPage{"endpointStudioFacebook",
                                              "https://www.facebook.com/QuorblyGame"};
inline constexpr Endpoint kStudioTwitterPage{"endpointStudioTwitter",
                                             "https://twitter.com/QuorblyGame"};
inline constexpr Endpoint kStorePage{
    "endpointStore", "https://play.google.com/store/apps/details?id=com.quorbly.marble"};
inline constexpr Endpoint kShareLink{"endpointShareLink", "https://quorbly.github.io/"};
/// The character picture service; the character's pattern is appended.
inline constexpr Endpoint kPictureService{"endpointPictureService",
                                          "https://quorbly.github.io/character/"};
inline constexpr Endpoint kFacebookSharePage{"endpointFacebookShare",
                                             "https://www.facebook.com/sharer/sharer.php"};
inline constexpr Endpoint kTwitterSharePage{"endpointTwitterShare",
                                            "https://twitter.com/intent/tweet"};
/// The game's Facebook application id (16 decimal digits).
inline constexpr Endpoint kFacebookAppId{"facebookAppId", "1480273455536921"};

/// The stored value, or the default.
std::string value(const Endpoint& endpoint);

}  // namespace bridge::endpoints
