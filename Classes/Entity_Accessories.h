#pragma once

// An accessory: its number within its type and the type (0 top, 1 eye, 2 mouth, 3 texture).
class Entity_Accessories {
public:
    enum Type { Top = 0, Eye = 1, Mouth = 2, Texture = 3 };

    int aid = 0;
    int at = 0;

    bool operator==(const Entity_Accessories&) const = default;
};
