#pragma once

// An owned power-up and how many of it the player holds.
class Entity_PowerUp {
public:
    enum Id { Invisible = 1, Shadow = 2, ForceEnergy = 3, Bom = 4 };

    int pid = 0;
    int pc = 0;

    bool operator==(const Entity_PowerUp&) const = default;
};
