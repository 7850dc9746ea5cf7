/*
 * Creates renderer lights: a point light from the command itself, or the type whose id the menu
 * entry carries.
 */
#include "plugin/commands/OstrelLightCommand.h"

#include "plugin/commands/CommandSubMenu.h"
#include "plugin/objects/OstrelLight.h"
#include "plugin/registry/C4DOxLights.h"

Bool OstrelLightCommand::Execute(BaseDocument* doc, GeDialog*) {
  CreateLightOfType(doc, kPointLight);
  return true;
}

Bool OstrelLightCommand::ExecuteSubID(BaseDocument* doc, Int32 subid, GeDialog*) {
  // Any id but the manager's is passed on as a light type, so the ids FillChoiceList writes must
  // be types CreateLightOfType knows.
  if (subid == kLightManagerId)
    CallCommand(kLightManagerId);
  else
    CreateLightOfType(doc, subid);
  return true;
}

Bool OstrelLightCommand::GetSubContainer(BaseDocument*, BaseContainer& submenu, GeDialog*) {
  CommandSubMenu menu("Ostrel Light");
  BaseContainer lights;
  C4DOxLights::GetInstance(true)->FillChoiceList(&lights);
  menu.AddChoices(lights);
  menu.AddSeparator();
  menu.Add(kLightManagerId, String("Light Manager..."));
  return menu.InsertInto(submenu);
}
