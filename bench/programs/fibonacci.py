# Recursive Fibonacci of 27 through function calls.
def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)


print("%.0f" % fib(27.0))
