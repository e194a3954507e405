/*
 * Packs one friend's id, name and score into a shared row, moving the strings in to spare a copy.
 */
#include "ZBR_FBUserLeaderboard.h"

#include <utility>

std::shared_ptr<ZBR_FBUserLeaderboard> ZBR_FBUserLeaderboard::create(std::string id,
                                                                     std::string name, int score) {
    auto row = std::make_shared<ZBR_FBUserLeaderboard>();
    row->id = std::move(id);
    row->name = std::move(name);
    row->score = score;
    return row;
}
