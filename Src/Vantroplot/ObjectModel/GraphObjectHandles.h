#pragma once
// How many script handles have stopped naming a live element: every GraphObject
// destructor counts one. Whoever keeps handles resolved (the script modules) compares
// this count instead of looking each handle up again; a handle is never reused, so an
// unchanged count means every element found earlier is still alive.
// Same thread as the handle registry: the user-interface thread, or a thread it waits for.
const unsigned& GraphObject_HandlesDropped();
