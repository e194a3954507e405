/*
 * Turns each host operation into a ZBM_Command and passes its text to send, the single point where
 * this code hands commands to the application object. The action name and field keys are the
 * contract with the host, so their spelling must stay as it is even where it differs between
 * commands. Operations that take a receiver pass it along with the command, while a few others
 * read the text that send returns at once. No state is kept between calls, and without an
 * application object every command is dropped quietly.
 */
#include "bridge/ZBM_Function.h"

#include <charconv>

#include "bridge/HostApplication.h"
#include "bridge/ZBM_Command.h"
#include "engine/CharConv.h"
#include "engine/Log.h"

using bridge::ZBM_Command;

namespace {
// The string is cut at result.ptr, the end of the written characters, so no terminator in the
// buffer is needed.
std::string decimalText(double value) {
    char buffer[32];
    auto result = engine::toChars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
}  // namespace

std::string ZBM_Function::to_string(int value) {
    return std::to_string(value);
}

// Without an application object the command goes nowhere and the answer is empty. The callers that
// read an answer then report false, zero or an empty text, which looks the same as a host that
// answered with nothing.
std::string ZBM_Function::send(const std::string& command, ZBMLib_Delegate* receiver) {
    HostApplication* app = HostApplication::shared();
    return app ? app->callNativeFunction(command, receiver) : std::string();
}

void ZBM_Function::submitFacebookScore(int score) {
    engine::log("submitFacebookScore");
    // A score of 1200 is sent as {"action":"fb_submit_score","score":1200}, with the number
    // unquoted.
    send(ZBM_Command("fb_submit_score").number("score", score).str());
}

void ZBM_Function::getFacebookLeaderboard(const std::string& facebookAppId, SocialDelegate* panel) {
    // The panel is converted to the base ZBMLib_Delegate pointer that send takes, as with every
    // other SocialDelegate receiver here.
    send(ZBM_Command("fb_leaderboard").text("fbappid", facebookAppId).str(), panel);
}

void ZBM_Function::inviteFacebookFriends(const std::string& message) {
    HostApplication* app = HostApplication::shared();
    // The shared object may be null, so it is tested before its name is read. The appname field is
    // present in any case, with an empty value when there is no name.
    std::string appName = app ? app->applicationName() : std::string();
    send(ZBM_Command("fb_invite").text("message", message).text("appname", appName).str());
}

void ZBM_Function::shareFacebook(const std::string& message, const std::string& name,
                                 const std::string& caption, const std::string& desc,
                                 const std::string& url, const std::string& pictureUrl,
                                 SocialDelegate* receiver) {
    // All six texts are written even when they are empty, so the host finds the same fields in the
    // same order in every request.
    send(ZBM_Command("share_facebook")
             .text("message", message)
             .text("name", name)
             .text("caption", caption)
             .text("desc", desc)
             .text("url", url)
             .text("picture_url", pictureUrl)
             .str(),
         receiver);
}

void ZBM_Function::shareTwitter(const std::string& message, SocialDelegate* receiver) {
    send(ZBM_Command("share_twitter").text("message", message).str(), receiver);
}

void ZBM_Function::openUrl(const std::string& url) {
    send(ZBM_Command("open_url").text("url", url).str());
}

void ZBM_Function::rate() {
    send(ZBM_Command("rate").str());
}

void ZBM_Function::checkRate() {
    send(ZBM_Command("check_rate").str());
}

void ZBM_Function::showShareDialog(const std::string& subject, const std::string& message) {
    send(ZBM_Command("show_share_dialog").text("subject", subject).text("message", message).str());
}

void ZBM_Function::tellFriend(const std::string& message, const std::string& subject,
                              const std::string& textToShare) {
    send(ZBM_Command("tell_friend")
             .text("message", message)
             .text("subject", subject)
             .text("texttoshare", textToShare)
             .str());
}

void ZBM_Function::shareFileDialog(const std::string& mimeType, const std::string& fileUri) {
    send(
        ZBM_Command("share_file_dialog").text("mimetype", mimeType).text("fileuri", fileUri).str());
}

void ZBM_Function::facebookPhoto(const std::string& message, const std::string& path,
                                 SocialDelegate* receiver) {
    send(ZBM_Command("fb_photo").text("message", message).text("path", path).str(), receiver);
}

void ZBM_Function::twitterPhoto(const std::string& message, const std::string& path,
                                SocialDelegate* receiver) {
    send(ZBM_Command("twitter_photo").text("message", message).text("path", path).str(), receiver);
}

void ZBM_Function::loginFacebook(SocialDelegate* receiver) {
    send(ZBM_Command("login_fb").str(), receiver);
}

void ZBM_Function::getFacebookMe(SocialDelegate* receiver) {
    send(ZBM_Command("fb_get_me").str(), receiver);
}

void ZBM_Function::copyToClipboard(const std::string& data) {
    send(ZBM_Command("copy_to_clipboard").text("data", data).str());
}

void ZBM_Function::sendEmail(const std::string& subject, const std::string& body) {
    // The command is kept in a variable because it is used twice, for the log and for the host.
    std::string command =
        ZBM_Command("send_email").text("subject", subject).text("body", body).str();
    // The text is passed as an argument to %s, not as the format itself, so a percent sign in the
    // subject or body is not read as a placeholder.
    engine::log("sendEmail json : %s", command.c_str());
    send(command);
}

void ZBM_Function::vibrate(int seconds) {
    // The key is the singular "second" although the value may be larger than one; it counts whole
    // seconds.
    send(ZBM_Command("vibrate").number("second", seconds).str());
}

void ZBM_Function::createDirectoryInPath(const std::string& dir) {
    send(ZBM_Command("create_directory_in_path").text("dir", dir).str());
}

void ZBM_Function::createDirectoryInParent(const std::string& parent, const std::string& dir) {
    send(ZBM_Command("create_directory_in_parent").text("parent", parent).text("dir", dir).str());
}

bool ZBM_Function::isFileExist(const std::string& file) {
    // Only the exact lower-case answer "true" counts. "True", "1" and the empty answer given
    // without an application object all mean false.
    return send(ZBM_Command("is_file_exist").text("file", file).str()) == "true";
}

int ZBM_Function::getFileCount(const std::string& dir) {
    std::string answer = send(ZBM_Command("get_file_count").text("dir", dir).str());
    // Starts at zero because from_chars leaves its target untouched when the text has no leading
    // number or the number does not fit an int.
    int count = 0;
    // Reading stops at the first character that is not a digit and does not skip spaces: "12" and
    // "12 files" both give 12, while " 12" and an empty answer give 0.
    std::from_chars(answer.data(), answer.data() + answer.size(), count);
    return count;
}

void ZBM_Function::deleteFolder(const std::string& dir) {
    send(ZBM_Command("delete_folder").text("dir", dir).str());
}

std::string ZBM_Function::getAvailableDiskSpace() {
    return send(ZBM_Command("get_available_disk_space").str());
}

std::string ZBM_Function::getWritableExternalPath() {
    return send(ZBM_Command("get_writable_external_path").str());
}

std::string ZBM_Function::readFile(const std::string& filename) {
    engine::log("readFile : %s", filename.c_str());
    // The host's answer is returned unchanged. An empty result can mean an empty answer or no
    // application object, and the caller cannot tell these apart.
    return send(ZBM_Command("read_file").text("filename", filename).str());
}

void ZBM_Function::downloadSaveFile(const std::string& path, const std::string& filename,
                                    SocialDelegate* receiver) {
    engine::log("downloadFile : %s %s", path.c_str(), filename.c_str());
    // The immediate answer is ignored; whoever needs the outcome has to pass a receiver.
    send(ZBM_Command("download_save_file").text("path", path).text("filename", filename).str(),
         receiver);
}

void ZBM_Function::saveToGallery(const std::string& file, const std::string& folder,
                                 const std::string& namePrefix) {
    // This command spells namePrefix in camel case, unlike the lower-case keys of most other
    // commands; the host has to look it up in exactly this form.
    send(ZBM_Command("save_to_gallery")
             .text("file", file)
             .text("folder", folder)
             .text("namePrefix", namePrefix)
             .str());
}

void ZBM_Function::callSaveLocationData() {
    send(ZBM_Command("call_save_location_data").str());
}

// Returns nothing and takes no receiver, so the calculated distance does not come back through
// this call.
void ZBM_Function::getDistanceBetween(double startLatitude, double startLongitude,
                                      double endLatitude, double endLongitude) {
    // Coordinates travel as quoted decimal texts because number() takes a long long: 10.75 passed
    // there would arrive as 10.
    send(ZBM_Command("get_distance_between")
             .text("startLatitude", decimalText(startLatitude))
             .text("startLongitude", decimalText(startLongitude))
             .text("endLatitude", decimalText(endLatitude))
             .text("endLongitude", decimalText(endLongitude))
             .str());
}

bool ZBM_Function::isPackageAvailable(const std::string& package) {
    // Follows the rule of isFileExist: any answer other than "true" is taken as not available.
    return send(ZBM_Command("is_package_available").text("package", package).str()) == "true";
}

void ZBM_Function::playBackgroundMusic() {
    engine::log("playBackgroundMusic");
    send(ZBM_Command("play_background_music").str());
}

void ZBM_Function::closeActivity() {
    send(ZBM_Command("close_activity").str());
}

void ZBM_Function::setupGameService(SocialDelegate* receiver) {
    send(ZBM_Command("setup_game_service").str(), receiver);
}

void ZBM_Function::showLeaderboard(const std::string& leaderboardId) {
    send(ZBM_Command("show_leaderboard").text("leaderboard_id", leaderboardId).str());
}

void ZBM_Function::submitLeaderboard(const std::string& leaderboardId, int score) {
    // The identifier goes through text(), so it stays quoted even if it consists of digits only,
    // while the score is a bare number.
    send(ZBM_Command("submit_leaderboard")
             .text("leaderboard_id", leaderboardId)
             .number("score", score)
             .str());
}

void ZBM_Function::getLeaderboardCentered(const std::string& leaderboardId, int count,
                                          SocialDelegate* receiver) {
    // The identifier's key is "leaderboardid" here but "leaderboard_id" in showLeaderboard and
    // submitLeaderboard. Making them alike on this side alone would change the command the host
    // receives.
    send(ZBM_Command("get_leaderboard_centered")
             .text("leaderboardid", leaderboardId)
             .number("count", count)
             .str(),
         receiver);
}

void ZBM_Function::showAchievement() {
    send(ZBM_Command("show_achievement").str());
}

void ZBM_Function::submitAchievement(const std::string& achievementId) {
    // The key is the short form "acv_id", not the parameter's name.
    send(ZBM_Command("submit_achievement").text("acv_id", achievementId).str());
}

void ZBM_Function::sendAnalytics(const std::string& screenName) {
    send(ZBM_Command("send_analytics").text("screen_name", screenName).str());
}

void ZBM_Function::sendAnalyticsEvent(const std::string& category, const std::string& act,
                                      const std::string& label, int value) {
    // The event's own action is sent as "act" because "action" already holds the command name, and
    // a second field of that name would clash with it.
    send(ZBM_Command("send_analytics_event")
             .text("category", category)
             .text("act", act)
             .text("label", label)
             .number("value", value)
             .str());
}

void ZBM_Function::createAlarm(const std::string& name, const std::string& content, int hours,
                               int minutes, const std::string& soundUri, int recurrenceType,
                               int expirationTime) {
    // Times, recurrence and expiration are forwarded as given, without a range check, so an hour
    // of 25 would reach the host as 25.
    send(ZBM_Command("create_alarm")
             .text("name", name)
             .text("content", content)
             .number("hours", hours)
             .number("minutes", minutes)
             .text("soundUri", soundUri)
             .number("recurrenceType", recurrenceType)
             .number("expirationTime", expirationTime)
             .str());
}

void ZBM_Function::deleteAlarm(const std::string& name) {
    // The alarm is addressed by name alone, the same field that createAlarm sends.
    send(ZBM_Command("delete_alarm").text("name", name).str());
}

void ZBM_Function::showAds(const std::string& adUnit, SocialDelegate* receiver) {
    send(ZBM_Command("show_ads").text("adunit", adUnit).str(), receiver);
}

void ZBM_Function::showStartApp(SocialDelegate* receiver) {
    send(ZBM_Command("show_startapp").str(), receiver);
}

void ZBM_Function::showChartboost() {
    send(ZBM_Command("show_chartboost").str());
}

void ZBM_Function::showChartboost(const std::string& appId, const std::string& appSignature) {
    // Uses the same action as the overload without parameters; the host can tell the two apart
    // only by the presence of appid and appsignature.
    send(ZBM_Command("show_chartboost")
             .text("appid", appId)
             .text("appsignature", appSignature)
             .str());
}

void ZBM_Function::showRevmob(const std::string& mediaId) {
    send(ZBM_Command("show_revmob").text("mediaid", mediaId).str());
}

void ZBM_Function::showBanner() {
    send(ZBM_Command("show_banner").str());
}

void ZBM_Function::hideBanner() {
    send(ZBM_Command("hide_banner").str());
}

void ZBM_Function::showRewardedVideos(SocialDelegate* receiver) {
    send(ZBM_Command("show_rewarded_videos").str(), receiver);
}

void ZBM_Function::tbmQuickMatch() {
    // No receiver is registered by this or the other tbm commands, and their immediate answers are
    // discarded.
    send(ZBM_Command("tbm_quick_match").str());
}

void ZBM_Function::tbmSearchPlayer() {
    send(ZBM_Command("tbm_search_player").str());
}

void ZBM_Function::tbmSendData(const std::string& data) {
    send(ZBM_Command("tbm_send_data").text("data", data).str());
}

void ZBM_Function::tbmAcceptInvitation(const std::string& invitationId) {
    send(ZBM_Command("tbm_accept_invitation").text("invitationId", invitationId).str());
}

void ZBM_Function::tbmRejectInvitation(const std::string& invitationId) {
    send(ZBM_Command("tbm_reject_invitation").text("invitationId", invitationId).str());
}

void ZBM_Function::tbmLeaveRoom(const std::string& roomId) {
    // A room id of "42" is sent as "roomid":42, while "a42" falls back to the quoted
    // "roomid":"a42".
    send(ZBM_Command("tbm_leave_room").bareId("roomid", roomId).str());
}
