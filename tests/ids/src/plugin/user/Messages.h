constexpr Int32 kChanged = 32;
void Touch(BaseList2D* element, GeListNode* node, Int32 type) {
  element->Message(5, nullptr);
  element->SetDirty(kChanged);
  SpecialEventAdd(-1009, 0, 0);
  element->MultiMessage(MULTIMSG_ROUTE_DOWN, 1, nullptr);
  Int32 count = element->GetDirty(-1);
  // Named, a plug-in's own message, an argument of another position and a zero are not read.
  element->Message(MSG_CHANGE, nullptr);
  element->SetDirty(DIRTYFLAGS_DATA);
  element->Message(1018, nullptr);
  ObjectData::Message(node, 5, nullptr);
  element->SetDirty(0);
  Other(32, 5);
}
