# A text of 100000 characters built by appending one character at a time.
i = 0.0
built = ""
while i < 100000:
    built = built + "x"
    i = i + 1
print(len(built))
