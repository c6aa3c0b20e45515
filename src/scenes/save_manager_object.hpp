#pragma once
// The save manager's scene object. Every scene that can start a run holds one; the first
// survives the run and later copies remove themselves.
namespace fl {

class Runtime;
class GameObject;

GameObject* make_save_manager(Runtime& rt);

}  // namespace fl
