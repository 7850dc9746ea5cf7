/*
 * Creates a driver object from the picked sub-menu id, with the EXR type when the command itself
 * is clicked.
 */
#include "plugin/commands/OstrelDriverCommand.h"

#include "plugin/commands/CommandSubMenu.h"
#include "plugin/objects/OstrelDriver.h"
#include "plugin/registry/C4DOxDrivers.h"

Bool OstrelDriverCommand::Execute(BaseDocument* doc, GeDialog*) {
  CreateDriverObject(doc, kExrDriver);
  return true;
}

Bool OstrelDriverCommand::ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog*) {
  // Tested first, as this id is no driver type; it must differ from the ids in the driver list.
  if (subid == kDenoiserDriverSubId)
    CreateDenoiserDriver(doc);
  else
    CreateDriverObject(doc, subid);
  return true;
}

Bool OstrelDriverCommand::GetSubContainer(BaseDocument*, BaseContainer& submenu, GeDialog*) {
  CommandSubMenu menu("Ostrel Driver");
  BaseContainer drivers;
  C4DOxDrivers::GetInstance(true)->FillChoiceList(&drivers);
  menu.AddChoices(drivers);
  menu.AddSeparator();
  menu.Add(kDenoiserDriverSubId, String("EXR driver for Ostrel denoiser"));
  return menu.InsertInto(submenu);
}
