#pragma once

namespace installer {

// A bar that Make and Restore drive from 0 to 100; each front end implements it on its own
// progress control. Every call is one position update; how it reaches the screen (painted at
// once, the full bar held for a moment) is the front end's.
class ProgressBar {
  public:
    virtual void SetPosition(int position) = 0;

  protected:
    ~ProgressBar() = default;
};

} // namespace installer
