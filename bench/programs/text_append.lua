-- A text of 100000 characters built by appending one character at a time.
local i, built = 0.0, ""
while i < 100000 do
  built = built .. "x"
  i = i + 1
end
print(#built)
