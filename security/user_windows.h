// The user-maintenance windows: the user browse and form, the user-group
// browse and form, and the operator picker. Each runs modal on its caller's
// logical thread and answers with a response (1 completed, 2 cancelled);
// the ds_Operators record buffer holds the highlighted, added or changed
// record afterwards.
//
// Guarantees:
//  1. The browses, the forms and the picker open only for a Supervisor
//     session of the area ("AccessRestricted" otherwise, cancelled); the user
//     form also opens to insert the first Supervisor on the first start of a
//     new store (firstStart), with the level fixed at Supervisor, and the
//     login opens the picker and the insert for an area nobody may log in
//     to, once it allowed the first access to be granted.
//  2. A new user starts with no rights: level No Access, default access No
//     Access, no group, work group 0, unless the Supervisor chooses others.
//  3. A user or group is added whole with its access values in one
//     transaction; a change writes the record and the access values in one
//     transaction; a removal takes the access records with it.
//  4. A super user is never deleted; an area always keeps a way in
//     (users.h 6): the user form neither deletes nor demotes the last user
//     who may log in to an area as its Supervisor ("KeepLastSupervisor").
#pragma once

namespace security {

namespace Request {
inline constexpr int None = 0;
inline constexpr int Insert = 1;
inline constexpr int Change = 2;
inline constexpr int Delete = 3;
inline constexpr int Select = 4;
}  // namespace Request

namespace Response {
inline constexpr int Completed = 1;
inline constexpr int Cancelled = 2;
}  // namespace Response

int ds_operatorbrowse(long app, int request = Request::None);
int ds_operatorform(long app, int request);
int ds_BrowseUserGroups(long app, int request = Request::None);
int ds_usergroupform(long app, int request);
int ds_PickOperator(long app);

// The login's own doors, for an area no user may log in to: the picker and
// the user form's insert, opened without a session of the area. Only the
// login calls them, once it has decided that the person at the keyboard
// may grant the area's first access.
int grantFirstAccessByPicker(long app);
int grantFirstAccessByNewUser(long app);

}  // namespace security
