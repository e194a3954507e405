#pragma once
// One friend's row of the leaderboard reply.
#include <memory>
#include <string>

class ZBR_FBUserLeaderboard {
public:
    static std::shared_ptr<ZBR_FBUserLeaderboard> create(std::string id, std::string name,
                                                         int score);

    std::string id;
    std::string name;
    int score = 0;
};
