// The asset-register operations Main runs: open, create, delete and close,
// and the two small windows they use, the register password and the
// working date.
//
// Every operation changes only its own thread's current directory (paths.h)
// and returns to the data directory whatever happens, so windows on other
// threads never see the register directory as theirs.
//
// Guarantees:
//  1. A register code, typed or read back from the register list, is
//     checked (data::isRegisterCode) before it becomes part of a path.
//  2. An open that fails or whose password is cancelled leaves the register
//     state as it was (paths, disk names, open flag, name, financial year)
//     and writes nothing to the register.
//  3. Every open asks for the password and the working date in one window
//     ("Security"); a register has a password once one is set (the register
//     password change), until then an empty one is right. The compare is
//     against the stored hash, of the whole text typed. Another station
//     at the same register's password window (or changing its password)
//     does not stop it: the password file is then read beside that station
//     and each goes on in its own window. A password file is called missing
//     only when it is not there; held whole elsewhere, the open is refused
//     naming who has the register as far as the site knows.
//  4. Creating a register leaves no directory and no list entry when it is
//     refused or fails, and restores the open register's names afterwards.
//  5. Deleting a register is refused, before its password and its
//     confirmations, while another running copy of the program has the
//     register open (its user and station named), and again once its files
//     are taken; then nothing changes. Otherwise it waits for the other
//     windows to close, then checks the directory: files the program did
//     not make stop the delete, named, before anything is removed;
//     otherwise every file the program made and the directory go, and then
//     the list entry: once every database is gone the register is, whatever
//     else could not be removed (named). Paths are shown as they lie on
//     disk.
#pragma once

#include <string>

namespace shell {

// The registers this station has in use, as the other stations are told of
// them (its running entry): the open one, until another open succeeds, and
// the one being opened, from before its first file is opened until the
// open ends; "" for none. Deletes and year ends elsewhere ask for them, so
// a station that may have read a register's files, or works in it, is
// always known to have it.
struct RegistersInUse {
    std::string open, opening;
};
RegistersInUse registersInUseHere();
// Tells the other stations registersInUseHere().
void announceRegisterInUse();

void OpenAssetRegister();
void CreateAssetRegister();
void DeleteAssetRegister();

// Ends work on the open register: no files are closed here (each window
// closes its own) and the disk names stay; Main clears the register name.
// With no register open it says so and changes nothing.
void CloseAssetRegister();

// The register password and the working date. The caller has opened the
// Password file of the register. GLO:Response 1 after the right password
// (empty for a register without one), 2 when cancelled; Cur_Date is today
// unless the user changed it.
void Inp_PassWd();

// The working date: Cur_Date, today unless the user picks another.
void Inp_Date();

}  // namespace shell
