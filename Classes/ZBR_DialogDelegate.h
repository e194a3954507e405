#pragma once
// How the leaderboard panel tells its owner that it has opened over it and that it has closed
// again, so the owner can keep its own input off meanwhile.
class ZBR_DialogDelegate {
public:
    virtual ~ZBR_DialogDelegate() = default;
    virtual void dialogShowed() = 0;
    virtual void dialogClosed() = 0;
};
