/*
 * Wraps a code in a container and sends its address, so answers land in it.
 */
#include "plugin/util/documents/OstrelRequest.h"

OstrelRequest::OstrelRequest(Int32 code) : _data(-1) { _data.SetInt32(OSTREL_REQUEST_CODE, code); }

Bool OstrelRequest::Send(C4DAtom* receiver) { return receiver && receiver->Message(MSG_OSTREL_REQUEST, &_data); }
