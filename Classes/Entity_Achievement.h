#pragma once
#include <string>

// One achievement: a counter of the player record (`type`) that has to reach `requirement`.
class Entity_Achievement {
public:
    int id = 0;
    std::string name;
    std::string description;
    int type = 0;
    int requirement = 0;
    bool achieved = false;
    bool isNew = false;
};
