/* Takes its value, 1036433, from the host's enumerator, so the number is not repeated here. */
constexpr Int32 kWrapper = Xwrapper;
