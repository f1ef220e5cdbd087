namespace corvane_tool {}
