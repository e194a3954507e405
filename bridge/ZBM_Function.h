/*
 * Offers the host's features as static calls, so no object has to be created and nothing is
 * remembered between them. Calls fall into three kinds: those that send and forget, those that
 * hand a receiver to the application object, and those that return the host's immediate answer.
 * All of them pass through the private send, which tolerates a missing application object.
 */
#pragma once
// The generic command channel to the host: each operation builds one JSON command and sends it
// through the application object's callNativeFunction. The game itself sends the three Facebook
// commands; the rest of the set is here for the host features the shared template offers.
#include <string>

// Forward declarations are enough for the pointers in this header. Code that converts a
// SocialDelegate pointer to its base needs the full definitions from ZBMLib_Delegate.h.
class SocialDelegate;
class ZBMLib_Delegate;

class ZBM_Function {
public:
    /// An integer in decimal.
    static std::string to_string(int value);

    // --- The game's commands ---
    static void submitFacebookScore(int score);
    // The panel is the receiver for this request; it is not owned here and its pointer is passed
    // on as it is.
    static void getFacebookLeaderboard(const std::string& facebookAppId, SocialDelegate* panel);
    /// Sends the bridge's application name too (HostApplication::applicationName, empty in the
    /// game).
    static void inviteFacebookFriends(const std::string& message);

    // --- Sharing and links ---
    static void shareFacebook(const std::string& message, const std::string& name,
                              const std::string& caption, const std::string& desc,
                              const std::string& url, const std::string& pictureUrl,
                              SocialDelegate* receiver);
    static void shareTwitter(const std::string& message, SocialDelegate* receiver);
    static void openUrl(const std::string& url);
    static void rate();
    static void checkRate();
    static void showShareDialog(const std::string& subject, const std::string& message);
    static void tellFriend(const std::string& message, const std::string& subject,
                           const std::string& textToShare);
    static void shareFileDialog(const std::string& mimeType, const std::string& fileUri);
    static void facebookPhoto(const std::string& message, const std::string& path,
                              SocialDelegate* receiver);
    static void twitterPhoto(const std::string& message, const std::string& path,
                             SocialDelegate* receiver);
    static void loginFacebook(SocialDelegate* receiver);
    static void getFacebookMe(SocialDelegate* receiver);
    static void copyToClipboard(const std::string& data);
    static void sendEmail(const std::string& subject, const std::string& body);

    // --- Device and files ---
    static void vibrate(int seconds);
    static void createDirectoryInPath(const std::string& dir);
    static void createDirectoryInParent(const std::string& parent, const std::string& dir);
    // False also covers a request that could not be sent, so it is no proof that the file is
    // absent.
    static bool isFileExist(const std::string& file);
    // Zero stands for an empty folder as well as for an answer that is missing or does not begin
    // with a number.
    static int getFileCount(const std::string& dir);
    static void deleteFolder(const std::string& dir);
    // The answer is handed over as text, without being parsed or given a unit here.
    static std::string getAvailableDiskSpace();
    // Empty when there is no application object, so check the result before building a path from
    // it.
    static std::string getWritableExternalPath();
    static std::string readFile(const std::string& filename);
    // The call returns no result of its own, and the receiver is the only link to the outcome.
    static void downloadSaveFile(const std::string& path, const std::string& filename,
                                 SocialDelegate* receiver);
    static void saveToGallery(const std::string& file, const std::string& folder,
                              const std::string& namePrefix);
    static void callSaveLocationData();
    // Takes start and end as latitude before longitude; all four are plain doubles, so the
    // compiler does not notice swapped arguments.
    static void getDistanceBetween(double startLatitude, double startLongitude, double endLatitude,
                                   double endLongitude);
    static bool isPackageAvailable(const std::string& package);
    static void playBackgroundMusic();
    static void closeActivity();

    // --- Game services ---
    static void setupGameService(SocialDelegate* receiver);
    static void showLeaderboard(const std::string& leaderboardId);
    // The score is sent as a bare integer, the leaderboard id as quoted text.
    static void submitLeaderboard(const std::string& leaderboardId, int score);
    static void getLeaderboardCentered(const std::string& leaderboardId, int count,
                                       SocialDelegate* receiver);
    static void showAchievement();
    static void submitAchievement(const std::string& achievementId);
    static void sendAnalytics(const std::string& screenName);
    static void sendAnalyticsEvent(const std::string& category, const std::string& act,
                                   const std::string& label, int value);
    // The name is also the handle that deleteAlarm takes, so keep it if the alarm is to be removed
    // later.
    static void createAlarm(const std::string& name, const std::string& content, int hours,
                            int minutes, const std::string& soundUri, int recurrenceType,
                            int expirationTime);
    static void deleteAlarm(const std::string& name);

    // --- Advertising ---
    static void showAds(const std::string& adUnit, SocialDelegate* receiver);
    static void showStartApp(SocialDelegate* receiver);
    static void showChartboost();
    // Sends the same command as the overload above, with the two identifiers added as fields.
    static void showChartboost(const std::string& appId, const std::string& appSignature);
    static void showRevmob(const std::string& mediaId);
    static void showBanner();
    static void hideBanner();
    static void showRewardedVideos(SocialDelegate* receiver);

    // --- Turn-based matches ---
    static void tbmQuickMatch();
    static void tbmSearchPlayer();
    static void tbmSendData(const std::string& data);
    static void tbmAcceptInvitation(const std::string& invitationId);
    static void tbmRejectInvitation(const std::string& invitationId);
    // Takes the id as text but sends it as a number when it is a plain integer.
    static void tbmLeaveRoom(const std::string& roomId);

private:
    // Returns the host's immediate answer, or an empty text without an application object. The
    // default null receiver suits commands that expect no later reply.
    static std::string send(const std::string& command, ZBMLib_Delegate* receiver = nullptr);
};
